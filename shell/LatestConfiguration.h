#pragma once
#include <QObject>

#include <atomic>
#include <functional>

// The configuration the user chose last, on its way to the device thread.
// The configuration buttons stay clickable while the mouse is busy (the
// loading cover leaves them out): a choice made while a load runs replaces
// the one still waiting, so the mouse ends on the configuration clicked
// last, after one more load at most, and none is dropped unsaid.
class LatestConfiguration : public QObject
{
    Q_OBJECT
public:
    // load runs on deviceSide's thread, with the newest choice, once that
    // thread is free; the object outlives that thread's work (the window
    // stops its threads before its children go).
    LatestConfiguration(QObject* deviceSide, std::function<void(int)> load,
                        QObject* parent = nullptr);

    // Configuration 1..5 chosen.
    void choose(int configuration);

signals:
    void sig_Chosen(QPrivateSignal);

private:
    void loadNewest();

    std::function<void(int)> m_load;
    // The choice not yet taken by the device thread; 0: none.
    std::atomic<int> m_waiting{0};
};
