// Paged table documents of the print forms: a head and a foot routine per
// layout, rows drawn one at a time, and a page break before any row that
// would start below the break line: the foot closes the page, a new page
// begins and the head is drawn again (it reads the new page number from the
// control). The older order slip and the kitchen-bar slip are two layouts
// of it.
#pragma once

#include "platform/print_view.h"

#include <functional>

namespace qdx {

struct PagedLayout {
    std::function<void()> head;
    std::function<void()> foot;
    double breakY = 7400;   // twips; a row starting below this goes to the next page
};

class PagedDocument {
public:
    PagedDocument(PrintView& view, PagedLayout layout) : pv_(view), layout_(std::move(layout)) {}

    // Begins the control's document and draws the first page's head.
    void begin();
    // Breaks the page first when the current position is past the break
    // line, then draws the row.
    void row(const std::function<void()>& draw);
    // Draws the last page's foot; the caller ends the document.
    void finish();

private:
    PrintView& pv_;
    PagedLayout layout_;
};

} // namespace qdx
