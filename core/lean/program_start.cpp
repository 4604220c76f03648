/*
 * Runs the two start-up steps in order: the file-size limit handling, then anchorProgramHome.
 */
#include "core/lean/program_start.h"

#include "core/lean/file_bytes.h"
#include "core/lean/program_home.h"

namespace qdx {

void startProgram() {
    takeFileSizeLimitAsWriteError();
    anchorProgramHome();
}

} // namespace qdx
