// What every window of the program shares: Chinese standard texts and the font.
#pragma once

class QApplication;

namespace dedidore {

// Loads Qt's own zh_CN translations, whatever the system locale, so standard
// menus and dialogs speak Chinese, and sets the program's font.
void setUpApplication(QApplication& app);

} // namespace dedidore
