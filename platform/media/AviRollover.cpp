/*
 * Carries a recording from a full AVI file into the next one through the caller's callbacks,
 * reporting by notice and returning how far it got.
 */
#include "platform/media/AviRollover.h"

AviRolloverResult RollOverAvi(const std::string& full, bool fullHoldsFrames, const AviRolloverSteps& steps) {
    std::string closeError;
    if (steps.close(&closeError))
        steps.notice("The video file " + full + " reached the size limit and was closed.");
    else
        steps.notice("Failed to finish the video file " + full + ": " + closeError);
    // A failed close is only reported above; it does not keep the recording from going on in a
    // next file.
    if (!steps.namer || !fullHoldsFrames) return AviRolloverResult::Ended;
    std::string next = steps.namer();
    // Reopening the same name would truncate the file just finished.
    if (next == full) return AviRolloverResult::SameName;
    if (!steps.open(next)) {
        steps.notice("Failed to continue the recording in the video file " + next + ".");
        return AviRolloverResult::OpenFailed;
    }
    steps.notice("The recording continues in the video file " + next + ".");
    std::string error;
    if (steps.write(&error)) return AviRolloverResult::Continued;
    // The file is closed before either notice, and a failure to close it gets its own line after
    // the write error.
    const bool closed = steps.close(&closeError);
    steps.notice("Failed to write the video file " + next + ": " + error);
    if (!closed) steps.notice("Failed to finish the video file " + next + ": " + closeError);
    return AviRolloverResult::WriteFailed;
}
