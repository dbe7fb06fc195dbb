#pragma once
// While a network access manager exists, Qt's network bearer lists the
// machine's interfaces every 10 s on the window's thread, however idle the
// program is. A request object therefore makes its manager with a request
// and lets it go once no reply of it is left: releaseWhenIdle deletes the
// manager (later, from its thread's event loop) once every reply it made
// has finished and been deleted, and sets the owner's pointer to null, so
// that the owner's next request makes a new one. The manager must be a child
// of the owner that holds the pointer (the pointer lives as long as it).
class QNetworkAccessManager;

void releaseWhenIdle(QNetworkAccessManager*& managerOfOwner);
