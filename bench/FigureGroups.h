#pragma once

// The DLL benchmark's figure groups, each in a file of its own; each answers
// whether it could measure.

// Chat throughput over 10,000 53-byte lines, the 10,000-line reply beside
// its floors, and chat while it is built (ChatFigures.cpp).
bool measureChat();
// The 100-line reply of 53- and of 80-byte lines beside its floors
// (ChatFigures.cpp).
bool measureReply100();
// Buffers of 100 to 1,000,000 80-byte lines: the reply beside its floors,
// chat while it is built, and memory (SweepFigures.cpp).
bool measureBufferRows();
// A history growing from empty, small replies first, then the 10,000-line
// reply (GrowingFigures.cpp).
bool measureGrowing();
// Four replies in flight over a growing history of 300,000 to 2 million
// lines: the memory committed over before, and the replies sent
// (InFlightFigures.cpp).
bool measureInFlight();
// Chat beside four threads replying five times each, wave by wave
// (OverlapFigures.cpp).
bool measureConcurrent();
// A short line beside 64 MiB ones (HugeLineFigures.cpp).
bool measureHugeLines();
