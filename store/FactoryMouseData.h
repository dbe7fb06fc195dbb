#pragma once
// The factory mouse-data records: what a configuration holds before the user
// or the mouse has given it anything. Not every model has one.
#include "MouseData_Talvo.h"
#include "MouseData_Vortane.h"

// Writes the type's factory record into the destination and answers true;
// a type without one leaves the destination untouched and answers false.
bool factoryMouseData_Talvo(int mouseType, MouseData_Talvo& destination);
bool factoryMouseData_Vortane(int mouseType, MouseData_Vortane& destination);
