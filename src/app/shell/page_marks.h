// The page's performance marks, printed by the process: how a benchmark outside the window learns
// when the page reached a named moment (the first contact row, say). Only builds with test hooks
// report, and only when LUMAPOST_TEST_PRINT_PAGE_MARKS=1; each mark becomes the line
// "Lumapost page mark NAME AT_MS" on standard output, AT_MS counted from the page's navigation
// start. Other builds add nothing to the page.
//
// Thread-safety: install on the main thread.
#pragma once

#include <webkit2/webkit2.h>

namespace lumapost {

void install_page_marks_report(WebKitUserContentManager* manager);

}  // namespace lumapost
