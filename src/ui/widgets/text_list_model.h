// The entries of a list box as one string: a list of a hundred thousand
// names costs one text conversion and one allocation, and a row's text is
// made only when the view or a procedure asks for it.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <vector>

#include "text/text.h"

namespace dedidore {

class TextListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setTexts(const TextArray& gbkTexts);

    QString text(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Span {
        qsizetype offset;
        qsizetype length;
    };
    QString joined_;
    std::vector<Span> spans_;
};

} // namespace dedidore
