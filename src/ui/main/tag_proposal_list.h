// The list of proposals under the cursor of the tag set. It never takes the
// keyboard focus: the box keeps it, the editor forwards the keys that choose.
#pragma once

#include <QTreeWidget>
#include <vector>

#include "ui/main/tag_proposals.h"

namespace dedidore {

class TagProposalList : public QTreeWidget {
    Q_OBJECT

public:
    explicit TagProposalList(QWidget* owner);

    // Shows proposals just under cursor (global coordinates), the first one
    // chosen; above it when there is no room below.
    void open(const std::vector<TagProposal>& proposals, const QRect& cursor);
    // Up (-1) or down (+1), stopping at either end.
    void moveChoice(int step);
    int chosen() const;

signals:
    void proposalClicked(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace dedidore
