// The thumbnails of the history panel's entries: the first reference picture
// that matches an entry's tag set, small, made in the background and kept by
// the entry's text for the session.
#pragma once

#include <QImage>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "text/text.h"
#include "ui/main/history_panel.h"

namespace dedidore {

struct HistoryThumbnail {
    HistoryPanel::Tab tab = HistoryPanel::Tab::History;
    std::int64_t id = 0;
    Text text;
    QImage image; // null: no picture matches
};

struct HistoryThumbnails {
    std::vector<HistoryThumbnail> wanted;  // taken by the next run
    std::unordered_map<Text, QImage> made; // by the entry's text
};

} // namespace dedidore
