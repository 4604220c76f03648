// The dispatcher form: never shown. Its load event loads the default order
// print form; its hidden grid fgKPort is the work list (kitchen port,
// printer) of an entry that routes lines to kitchen printers.
#pragma once

#include "core/grid.h"

namespace qdx {

class DispatcherForm {
public:
    // Runs the form's load event.
    DispatcherForm();

    // The form's own layout values in twips, set by the load event.
    int TopOffset = 0;
    int LineWidth = 0;
    int PageFootY = 0;

    // Two columns (port, printer) under one fixed heading row, so a row
    // number below 1 is never an entry.
    Grid fgKPort;
};

// The form, made (and loaded) on first use; it lives as long as the program.
DispatcherForm& dispatcherForm();

} // namespace qdx
