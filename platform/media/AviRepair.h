#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What finishing one AVI file made of it.
struct AviRepair {
    enum class Result {
        Whole,      // it has its index (or an index of a kind these programs do not write): untouched
        Finished,   // it had none: its whole frames are indexed now and its headers give their count
        InUse,      // a program is writing it now: untouched
        LeftAlone,  // damaged, or not a file these programs write: untouched; `reason` says why
        Failed,     // finishing it failed half-way; `reason` says why, and the next try starts over
    };
    Result result = Result::Whole;
    std::string path;
    uint32_t frames = 0;  // Finished: the frames it holds now
    double seconds = 0;   // ... and how long they play
    std::string reason;
};

// Finishes an AVI file that a run cut short (a kill, a power cut) left without its index: the
// frame chunks wholly in the file are indexed (every frame a key frame, as the recorders write
// them), a frame cut part-way is dropped, and the headers are given the true sizes and frame
// count, so players show the file's real length. A file with an index, a file another program
// holds open for writing (AviWriter's files are locked while open), and a file that is not one
// video stream in a RIFF "AVI " are never written to. A finish cut short itself is done again by
// the next call. Any thread; never throws.
AviRepair RepairAvi(const std::string& path);

// RepairAvi on every "*.avi" file (any letter case) of `folder`, not its subfolders, in name
// order; what became of each one that was not whole or in use.
std::vector<AviRepair> RepairAviFolder(const std::string& folder);

// The log line of a repair that finished a file, failed or left it alone; empty for the others.
std::string AviRepairLine(const AviRepair& repair);
