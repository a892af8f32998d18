#include "ui/TileLabel.h"

#include "ui/Accessible.h"
#include "ui/BoardView.h"
#include "ui/Registry.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <vector>

QColor ToQColor(quint32 colour) {
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

namespace {

// Everything a label's face depends on.
struct Look {
    QSize size;
    int borderStyle;
    int gradientMode;
    std::array<quint32, 3> stops;
    quint32 background;
    bool operator==(const Look&) const = default;
};

void PaintBorder(QPainter& p, const QRect& rect, int style) {
    const QColor white(255, 255, 255), light(227, 227, 227), shadow(160, 160, 160),
        dark(105, 105, 105), black(0, 0, 0);
    // One ring of an edge: top and left in one colour, bottom and right in another.
    auto ring = [&](int inset, const QColor& topLeft, const QColor& bottomRight) {
        const QRect r = rect.adjusted(inset, inset, -inset, -inset);   // right(), bottom() are inclusive
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    };
    switch (style) {
    case 1: ring(0, shadow, white); ring(1, dark, light); break;
    case 2: ring(0, light, dark); ring(1, white, shadow); break;
    case 3: ring(0, shadow, white); break;
    case 4: ring(0, white, shadow); ring(1, shadow, white); break;
    case 5: ring(0, black, black); break;
    case 6: ring(0, dark, dark); ring(1, shadow, shadow); break;
    default: break;
    }
}

// The keyboard's focus mark: a ring of black dashes on white, inside the
// border. Unlike every other look it is black and white, so it shows on the
// yellow, white and blue of a square and on the flash's random colours, and
// it leaves the border, the colours and the caption as they are.
void PaintFocusMark(QPainter& p, const QRect& rect) {
    const QRect ring = rect.adjusted(4, 4, -5, -5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawRect(ring);
    QPen dashes(Qt::black, 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashes.setDashPattern({2, 2});
    p.setPen(dashes);
    p.drawRect(ring);
}

QImage RenderFace(const Look& look) {
    QImage face(look.size, QImage::Format_RGB32);
    if (look.size.isEmpty()) return face;
    const int b = TileLabel::borderWidth(look.borderStyle);
    const QRect client = face.rect().adjusted(b, b, -b, -b);
    QPainter p(&face);
    p.drawImage(client.topLeft(),
                TileLabel::renderBackground(client.size(), look.gradientMode, look.stops, look.background));
    PaintBorder(p, face.rect(), look.borderStyle);
    return face;
}

// The faces rendered last, newest first: the hundred squares of a board
// render theirs once, and a square whose look comes back (hover, selection)
// finds it again.
QImage SharedFace(const Look& look) {
    static std::vector<std::pair<Look, QImage>> recent;
    constexpr size_t kKept = 8;
    auto it = std::find_if(recent.begin(), recent.end(), [&](const auto& entry) { return entry.first == look; });
    if (it == recent.end()) {
        if (recent.size() == kKept) recent.pop_back();
        it = recent.insert(recent.begin(), {look, RenderFace(look)});
    } else {
        std::rotate(recent.begin(), it, it + 1);
        it = recent.begin();
    }
    return it->second;   // implicitly shared
}

}  // namespace

TileLabel::TileLabel(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);   // mouse moves without a button feed the hover highlight
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TileLabel::setCaption(const QString& text) {
    if (text == caption_) return;
    caption_ = text;
    update();
}

void TileLabel::setBorderStyle(int style) {
    style = std::clamp(style, 0, 6);
    if (style == borderStyle_) return;
    borderStyle_ = style;
    invalidateFace();
}

void TileLabel::setGradientMode(int mode) {
    mode = std::clamp(mode, 0, 8);
    if (mode == gradientMode_) return;
    gradientMode_ = mode;
    invalidateFace();
}

quint32 TileLabel::gradientColour(int index) const {
    return index >= 1 && index <= 3 ? stops_[size_t(index - 1)] : kNoColour;
}

void TileLabel::setGradientColour(int index, quint32 colour) {
    if (index < 1 || index > 3 || stops_[size_t(index - 1)] == colour) return;
    stops_[size_t(index - 1)] = colour;
    invalidateFace();
}

void TileLabel::setBackgroundColour(quint32 colour) {
    if (colour == background_) return;
    background_ = colour;
    invalidateFace();
}

void TileLabel::setTextColour(quint32 colour) {
    textColour_ = colour;
    update();
}

void TileLabel::setCaptionFont(const QFont& font) {
    font_ = font;
    update();
}

void TileLabel::setAlignment(int horizontal, int vertical) {
    hAlign_ = horizontal;
    vAlign_ = vertical;
    update();
}

void TileLabel::copyLookFrom(const TileLabel& other) {
    caption_ = other.caption_;
    tag_ = other.tag_;
    borderStyle_ = other.borderStyle_;
    gradientMode_ = other.gradientMode_;
    stops_ = other.stops_;
    background_ = other.background_;
    textColour_ = other.textColour_;
    hAlign_ = other.hAlign_;
    vAlign_ = other.vAlign_;
    font_ = other.font_;
    face_ = other.face_;   // implicitly shared: a board of copies holds one image
    resize(other.size());
    setEnabled(other.isEnabled());
}

int TileLabel::borderWidth(int style) {
    switch (style) {
    case 1: case 2: case 4: case 6: return 2;
    case 3: case 5: return 1;
    default: return 0;
    }
}

QImage TileLabel::renderBackground(QSize size, int mode, const std::array<quint32, 3>& stops,
                                   quint32 background) {
    QImage image(size, QImage::Format_RGB32);
    if (size.isEmpty()) return image;
    quint32 used[3];
    int k = 0;
    for (quint32 c : stops)
        if (c != kNoColour) used[k++] = c;
    if (mode == 0 || k < 2) {
        image.fill(ToQColor(background == kNoColour ? 0xF0F0F0u : background));
        return image;
    }
    const int w = size.width(), h = size.height();
    // Colour at position pos of len along the gradient's direction.
    auto colourAt = [&](int pos, int len) -> QRgb {
        const int s = len / (k - 1);
        const int i = s > 0 ? pos / s : k - 1;
        if (i >= k - 1) return ToQColor(used[k - 1]).rgb();
        const double t = double(pos % s) / s;
        int rgb[3];
        for (int c = 0; c < 3; ++c) {
            const int a = int((used[i] >> (8 * c)) & 0xFF), b = int((used[i + 1] >> (8 * c)) & 0xFF);
            rgb[c] = int(a + t * (b - a));
        }
        return qRgb(rgb[0], rgb[1], rgb[2]);
    };
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (mode) {
            case 1: line[x] = colourAt(y, h); break;
            case 5: line[x] = colourAt(h - 1 - y, h); break;
            case 6: line[x] = colourAt(w - 1 - x, w); break;
            case 3: line[x] = colourAt(x + y, w + h - 1); break;
            case 4: line[x] = colourAt(w - 1 - x + y, w + h - 1); break;
            case 7: line[x] = colourAt(w - 1 - x + h - 1 - y, w + h - 1); break;
            case 8: line[x] = colourAt(x + h - 1 - y, w + h - 1); break;
            default: line[x] = colourAt(x, w); break;
            }
        }
    }
    return image;
}

void TileLabel::invalidateFace() {
    face_ = QImage();
    update();
}

void TileLabel::resizeEvent(QResizeEvent*) { invalidateFace(); }

void TileLabel::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(e);
}

void TileLabel::paintEvent(QPaintEvent*) {
    if (face_.isNull() || face_.size() != size())
        face_ = SharedFace({size(), borderStyle_, gradientMode_, stops_, background_});
    QPainter p(this);
    p.drawImage(0, 0, face_);
    if (!caption_.isEmpty()) {
        const int b = borderWidth(borderStyle_);
        const QRect client = rect().adjusted(b, b, -b, -b);
        p.setFont(font_);
        p.setPen(isEnabled() ? ToQColor(textColour_) : palette().color(QPalette::Disabled, QPalette::WindowText));
        static constexpr Qt::Alignment kH[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        static constexpr Qt::Alignment kV[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
        p.drawText(client, int(kH[std::clamp(hAlign_, 0, 2)] | kV[std::clamp(vAlign_, 0, 2)]), caption_);
    }
    if (BoardView::marks(this)) PaintFocusMark(p, rect());
}

void TileLabel::setSelectedState(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    AnnounceSelected(this);
}

void TileLabel::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // A moved opaque widget is copied, not repainted: a mark it wore would move with it.
    if (BoardView::marks(this)) update();
    BoardView::noticeSquare(this);
}

void TileLabel::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    BoardView::noticeSquare(this);
}

void TileLabel::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // A square is hidden itself only as it is removed (hiding MainWindow
    // from the tray hides none of them).
    if (isHidden() && rt::RefOf(this).id() != 0 && BoardView::of(this)) AnnounceRemoved(this);
    BoardView::noticeSquare(this);
}

void TileLabel::mousePressEvent(QMouseEvent* e) { e->accept(); }

void TileLabel::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (!rect().contains(e->position().toPoint())) return;   // dragged off: no click
    if (e->button() == Qt::LeftButton)
        rt::RaiseWith(this, &Handlers::leftUp);
    else if (e->button() == Qt::RightButton)
        rt::RaiseWith(this, &Handlers::rightUp);
}

void TileLabel::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    rt::RaiseWith(this, &Handlers::mouseMove);
}
