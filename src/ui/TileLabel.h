// A label with the runtime's border styles and gradient backgrounds. The
// background is computed pixel by pixel, because the gradient's colours
// follow an exact truncating formula; background and border are kept as one
// cached face, shared by labels that look alike (a board of squares renders
// its face once).
#pragma once

#include <QFont>
#include <QImage>
#include <QWidget>
#include <array>

class TileLabel : public QWidget {
public:
    static constexpr quint32 kNoColour = 0xFF000000u;

    explicit TileLabel(QWidget* parent);

    QString caption() const { return caption_; }
    void setCaption(const QString& text);
    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);            // clamped to 0..6
    int gradientMode() const { return gradientMode_; }
    void setGradientMode(int mode);            // clamped to 0..8
    quint32 gradientColour(int index) const;   // index 1..3
    void setGradientColour(int index, quint32 colour);
    quint32 backgroundColour() const { return background_; }
    void setBackgroundColour(quint32 colour);
    quint32 textColour() const { return textColour_; }
    void setTextColour(quint32 colour);
    void setCaptionFont(const QFont& font);
    void setAlignment(int horizontal, int vertical);   // 0 left/top, 1 centre, 2 right/bottom

    // Told to assistive technologies; nothing visible.
    bool selectedState() const { return selected_; }
    void setSelectedState(bool selected);

    // Everything a copy takes from its template, apart from position.
    void copyLookFrom(const TileLabel& other);

    // Border width in pixels; the client area lies inside it.
    static int borderWidth(int style);
    // The background of a client area of the given size (exposed for tests).
    static QImage renderBackground(QSize size, int mode, const std::array<quint32, 3>& stops,
                                   quint32 background);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void invalidateFace();

    QString caption_;
    QString tag_;
    int borderStyle_ = 0;
    int gradientMode_ = 0;
    std::array<quint32, 3> stops_{kNoColour, kNoColour, kNoColour};
    quint32 background_ = 0xFFFFFF;
    quint32 textColour_ = 0;
    int hAlign_ = 1;
    int vAlign_ = 1;
    QFont font_;
    QImage face_;   // background and border, rebuilt only on change
    bool selected_ = false;
};

// Colour value (red + 256 green + 65536 blue) as a QColor.
QColor ToQColor(quint32 colour);
