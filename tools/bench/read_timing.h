// Timing of reading and converting pictures against their floor, shared by
// the native bench and read_bench, its Windows counterpart under Wine.
#pragma once

#include "image/bgr_rows.h"

#include <functional>
#include <string>
#include <vector>

struct Stats {
    double median, low, high;  // seconds per run
};

// Runs the contenders in turn, round after round; repeat runs per sample.
std::vector<Stats> compare(const std::vector<std::function<void()>>& contenders, int rounds, int repeat);

// "median  (min ..., max ...)" in ms or us.
std::string format(const Stats& s);

// An uncompressed 24-bit bottom-up BMP with a colour ramp.
void writeBmp(const std::string& path, int width, int height, int seed);

// The floor of reading: the file's bytes into memory, then one copy of them.
void readAndCopy(const char* path);

// readBmpFile, then the conversion by the given path.
void readAndConvert(const char* path, BgrPath conversion);

// Another reader timed beside ours, and whether its pixels match ours.
struct ReadPeer {
    const char* name;
    std::function<void(const char*)> load;
    std::function<bool(const char*)> samePixels;
};

// Pictures of 256², 1024² and 4096² written into dir, each read by the
// floor, by Vandrel on each available conversion path and by the peer (if
// any); prints medians and ratios under a heading that names the heap.
void benchReading(const std::string& dir, const char* heapNote, const ReadPeer* peer);
