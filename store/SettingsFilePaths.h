#pragma once
// The ini settings files under the application directory.
#include <QString>

// Account state and the driver configuration fetched from the service.
QString systemIniPath();
// The switch that keeps the new-software reminder from showing by itself.
QString noLongerRemindIniPath();
// Program-side button functions of the older models; only read and deleted.
QString highestFunctionIniPath();
// The addresses of the maker's online services (read only; see ServiceAddresses).
QString serviceAddressesIniPath();
