#pragma once

#include <QLabel>

// The red label that shows the board's latest reply exactly as it came: plain text, "&" drawn
// as itself, tabs expanded, and CR, LF or CR LF each breaking the line while text() keeps them.
// adjustSize() fits it to its text; the group around it clips what runs past its edges.
class ReplyLabel : public QLabel {
    Q_OBJECT

public:
    explicit ReplyLabel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The text as drawn: line breaks made uniform, nothing that Qt would take as markup.
    static QString DrawnText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
};
