/*
 * Draws a paged table: begin prints the first head, and each row first breaks the page past breakY
 * (foot, new page, head); finish prints the last foot.
 */
#include "slips/orders/paged_document.h"

namespace qdx {

void PagedDocument::begin() {
    pv_.BeginDocument();
    if (layout_.head) layout_.head();
}

void PagedDocument::row(const std::function<void()>& draw) {
    if (pv_.CurrentY() > layout_.breakY) {
        if (layout_.foot) layout_.foot();
        pv_.NewPage();
        if (layout_.head) layout_.head();
    }
    draw();
}

void PagedDocument::finish() {
    if (layout_.foot) layout_.foot();
}

} // namespace qdx
