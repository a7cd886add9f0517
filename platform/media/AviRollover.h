#pragma once
#include <functional>
#include <string>

// How a recording goes on once its AVI file is full, the same in every program that records: the
// full file is closed, the namer gives the next name, and the picture that did not fit starts the
// next file. The writer owns the file; these are its steps, called in this order.
struct AviRolloverSteps {
    // Closes the writer's current file; false, with `error`, when the file could not be finished
    // (it is closed all the same).
    std::function<bool(std::string* error)> close;
    // The next file's name; none: the recording ends with the full file.
    std::function<std::string()> namer;
    // Opens the file `name` (the writer may change it to the name it tried); whether it opened.
    std::function<bool(std::string& name)> open;
    // Writes the picture that did not fit into the file just opened; false, with `error`, when not.
    std::function<bool(std::string* error)> write;
    std::function<void(const std::string& line)> notice;
};

enum class AviRolloverResult {
    Continued,    // the next file is open and holds the picture
    Ended,        // no namer, or a picture that fits no file: the full file ends the recording
    SameName,     // the namer gave the full file's name, which would truncate it (nothing is opened)
    OpenFailed,   // the next file could not be opened
    WriteFailed,  // the next file took not even the picture (it is closed again)
};

// `full`: the full file's name. `fullHoldsFrames`: false when the file was full before its first
// frame, so the picture would fill every next file too. The lines it gives `notice` name the files
// closed and opened; what a refused name or a failed open means for the recording is the caller's.
AviRolloverResult RollOverAvi(const std::string& full, bool fullHoldsFrames, const AviRolloverSteps& steps);
