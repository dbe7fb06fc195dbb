#pragma once
// How many JSON files the store has read and written since the last reset,
// from every thread; the benchmarks print what an operation costs in files.
class JsonFileCounters
{
public:
    static void countRead();
    static void countWrite();
    static int reads();
    static int writes();
    static void reset();
};
