// The messages the history store gives the window, in GBK.
#pragma once

#include <string_view>

#include "text/text.h"

namespace dedidore {

// The store's file, found damaged, was renamed to keptAsideName and a new one started.
Text historyDamagedMessage(std::string_view keptAsideName);
extern const char kHistoryBusyMessage[];
extern const char kHistoryNewerMessage[];
extern const char kHistoryUnavailableMessage[];

extern const char kImportTooLargeMessage[];
extern const char kImportNotJsonMessage[];
extern const char kImportWrongLayoutMessage[];
extern const char kImportTooManyMessage[];
extern const char kImportReadOnlyMessage[];
extern const char kImportWriteFailedMessage[];

} // namespace dedidore
