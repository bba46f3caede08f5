#include "tree/DirTreeImages.h"

#include <QBitmap>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

#include <functional>

namespace {

// Every picture is drawn on a 16-unit square; a larger target scales the painter.
using Drawing = std::function<void(QPainter&)>;

// Doubles as the transparency marker: DirTreeIcon masks out every pixel of exactly this colour, so
// a drawing that used it in a solid area would get a hole there.
const QColor kKey(255, 0, 255);
const QColor kOutline(70, 70, 70);

// The width is in drawing units and grows with the painter's scale: 1.0 is one pixel at size 16
// and two at size 32.
QPen Pen(const QColor& c, qreal width = 1.0)
{
    QPen pen(c, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void ClosedFolder(QPainter& p)
{
    const QColor edge(150, 108, 24);
    QLinearGradient fill(0, 4, 0, 14);
    fill.setColorAt(0, QColor(250, 214, 110));
    fill.setColorAt(1, QColor(226, 168, 48));
    // Left open on purpose of the outline: the fill closes itself, but no line is stroked along
    // the bottom, where the body joins.
    QPainterPath tab;
    tab.moveTo(1.5, 4.5);
    tab.lineTo(1.5, 3.0);
    tab.lineTo(6.0, 3.0);
    tab.lineTo(7.5, 4.5);
    p.setPen(Pen(edge));
    p.setBrush(QColor(236, 186, 70));
    p.drawPath(tab);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9.5), 1, 1);
    p.setPen(Pen(QColor(255, 240, 190)));
    p.drawLine(QPointF(2.5, 6.0), QPointF(13.5, 6.0));
}

void OpenFolder(QPainter& p)
{
    const QColor edge(150, 108, 24);
    p.setPen(Pen(edge));
    p.setBrush(QColor(214, 156, 40));
    // Also an open path. The side it leaves unstroked lies under the front panel, which therefore
    // has to be painted after it.
    QPainterPath back;
    back.moveTo(1.5, 14.0);
    back.lineTo(1.5, 3.0);
    back.lineTo(6.0, 3.0);
    back.lineTo(7.5, 4.5);
    back.lineTo(12.5, 4.5);
    back.lineTo(12.5, 7.0);
    p.drawPath(back);
    QLinearGradient fill(0, 7, 0, 14);
    fill.setColorAt(0, QColor(255, 230, 140));
    fill.setColorAt(1, QColor(240, 190, 70));
    p.setBrush(fill);
    QPolygonF front;
    front << QPointF(4.0, 7.0) << QPointF(15.0, 7.0) << QPointF(12.5, 14.0) << QPointF(1.5, 14.0);
    p.drawPolygon(front);
}

void Globe(QPainter& p)
{
    QRadialGradient fill(QPointF(6, 5), 9);
    fill.setColorAt(0, QColor(150, 205, 255));
    fill.setColorAt(1, QColor(30, 100, 190));
    p.setPen(Pen(QColor(20, 60, 130)));
    p.setBrush(fill);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setPen(Pen(QColor(230, 245, 255), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 2.6, 6.3);
    p.drawLine(QPointF(1.8, 8), QPointF(14.2, 8));
    // The lines stop short of the rim: 3.2 units off centre the sphere of radius 6.5 reaches about
    // 5.7 to each side, and these reach 5.
    p.drawLine(QPointF(3.0, 4.8), QPointF(13.0, 4.8));
    p.drawLine(QPointF(3.0, 11.2), QPointF(13.0, 11.2));
    // Land in green, so the sphere reads as the world at this size.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 170, 70));
    QPainterPath land;
    land.moveTo(4.2, 6.0);
    land.cubicTo(5.5, 4.5, 7.5, 5.5, 7.0, 7.2);
    land.cubicTo(6.5, 9.0, 5.0, 8.5, 4.2, 6.0);
    p.drawPath(land);
}

// A person whose head sits at (x, top); `body` and `shade` colour the shoulders.
void Person(QPainter& p, qreal x, qreal top, qreal scale, const QColor& body, const QColor& shade)
{
    // A radius, not a height. For User (top 1.2, scale 1) the head spans 1.2 to 6.8, and the
    // shoulders start 0.8 below it at 7.6.
    const qreal head = 2.8 * scale;
    QPainterPath shoulders;
    // Only the upper part of this ellipse is wanted. At scale 1 it is 10 units tall and would run
    // to 17.6 for User, so the rectangle below cuts it at 15.
    shoulders.addEllipse(QRectF(x - 4.8 * scale, top + head * 2 + 0.8, 9.6 * scale, 10 * scale));
    QPainterPath clip;
    clip.addRect(QRectF(0, 0, 16, 15.0));
    QLinearGradient fill(0, top + head * 2, 0, 15);
    fill.setColorAt(0, body);
    fill.setColorAt(1, shade);
    p.setPen(Pen(shade.darker(150)));
    p.setBrush(fill);
    // Intersecting the paths, rather than clipping the painter, gives the cut bottom edge an
    // outline too and leaves no clip behind for later drawing.
    p.drawPath(shoulders.intersected(clip));
    QRadialGradient face(QPointF(x - 0.8, top + head * 0.7), head * 1.4);
    face.setColorAt(0, QColor(255, 228, 196));
    face.setColorAt(1, QColor(222, 170, 120));
    // The pen is still the one set for the shoulders, so the head is outlined in the same dark
    // shade.
    p.setBrush(face);
    p.drawEllipse(QPointF(x, top + head), head, head);
}

void User(QPainter& p)
{
    Person(p, 8, 1.2, 1.0, QColor(90, 150, 230), QColor(30, 80, 170));
}

void Group(QPainter& p)
{
    // The figure at the back comes first; the second one, lower and further left, is painted over
    // it.
    Person(p, 10.8, 1.0, 0.85, QColor(120, 200, 120), QColor(40, 120, 50));
    Person(p, 5.5, 2.6, 0.9, QColor(90, 150, 230), QColor(30, 80, 170));
}

void File(QPainter& p, bool lines)
{
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(9.5, 1.5);
    page.lineTo(12.5, 4.5);
    page.lineTo(12.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.setPen(Pen(QColor(110, 110, 110)));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setBrush(QColor(220, 220, 220));
    // Fills the corner that the page outline cuts off between (9.5, 1.5) and (12.5, 4.5), as a
    // turned-down flap.
    QPolygonF fold;
    fold << QPointF(9.5, 1.5) << QPointF(9.5, 4.5) << QPointF(12.5, 4.5);
    p.drawPolygon(fold);
    if (!lines)
        return;
    p.setPen(Pen(QColor(120, 150, 200), 0.8));
    for (qreal y : {7.0, 9.0, 11.0, 13.0})
        p.drawLine(QPointF(5.0, y), QPointF(11.0, y));
}

// The small arrow box in the lower left corner that marks a link.
void LinkArrow(QPainter& p)
{
    p.setPen(Pen(QColor(40, 40, 40)));
    // An opaque ground, so that the folder already drawn below does not show through behind the
    // arrow.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 8.5, 7, 7));
    p.setPen(Pen(QColor(0, 90, 200), 1.3));
    p.setBrush(Qt::NoBrush);
    QPainterPath curve;
    curve.moveTo(2.3, 14.0);
    curve.quadTo(2.3, 10.8, 5.8, 10.6);
    p.drawPath(curve);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 90, 200));
    // The triangle's base is at x 4.6 and the curve ends at 5.8, so the head covers the blunt end
    // of the stroke.
    QPolygonF head;
    head << QPointF(6.9, 10.6) << QPointF(4.6, 8.9) << QPointF(4.6, 12.3);
    p.drawPolygon(head);
}

// The small open folder in the lower right corner of an expanded domain, group or user.
void OpenBadge(QPainter& p)
{
    // Saving also keeps the pen and brush, which OpenFolder changes. The shift and scale take its
    // right edge from 15 to 8.5 + 0.47 * 15 = 15.55, just inside the square.
    p.save();
    p.translate(8.5, 8.5);
    p.scale(0.47, 0.47);
    OpenFolder(p);
    p.restore();
}

const Drawing& DrawingAt(int index)
{
    static const Drawing drawings[kDirTreeImageCount] = {
        OpenFolder,    // 0 directory, expanded
        ClosedFolder,  // 1 directory
        [](QPainter& p) {
            Globe(p);
            OpenBadge(p);
        },      // 2 domain, expanded
        Globe,  // 3 domain
        [](QPainter& p) {
            Group(p);
            OpenBadge(p);
        },                                    // 4 group, expanded
        Group,                                // 5 group
        [](QPainter& p) { File(p, true); },   // 6 file
        [](QPainter& p) { File(p, false); },  // 7 file without text
        [](QPainter& p) {
            User(p);
            OpenBadge(p);
        },     // 8 user, expanded
        User,  // 9 user
        [](QPainter& p) {
            OpenFolder(p);
            LinkArrow(p);
        },  // 10 link, expanded
        [](QPainter& p) {
            ClosedFolder(p);
            LinkArrow(p);
        },  // 11 link
    };
    return drawings[index];
}

// One picture at `size` pixels on a transparent ground.
QImage Render(const Drawing& draw, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage has undefined contents; without this fill the untouched pixels would be random.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    return image;
}

QImage DrawStrip()
{
    QImage strip(kDirTreeImageSize * kDirTreeImageCount, kDirTreeImageSize, QImage::Format_RGB32);
    strip.fill(kKey);
    for (int i = 0; i < kDirTreeImageCount; ++i) {
        // Rendered apart from the strip, so that antialiased edges do not blend with the magenta.
        const QImage image = Render(DrawingAt(i), kDirTreeImageSize);
        // A mostly transparent edge pixel becomes the key, the rest solid: no pink fringes.
        for (int y = 0; y < kDirTreeImageSize; ++y)
            for (int x = 0; x < kDirTreeImageSize; ++x) {
                // Alpha 96 is copied at full strength, 95 stays magenta. Column 5 of picture 3
                // lands in strip column 3 * 16 + 5 = 53.
                const QRgb px = image.pixel(x, y);
                if (qAlpha(px) >= 96)
                    strip.setPixel(i * kDirTreeImageSize + x, y, qRgb(qRed(px), qGreen(px), qBlue(px)));
            }
    }
    return strip;
}

// A user's root directory: a closed folder bearing the user.
void RootFolderPicture(QPainter& p)
{
    ClosedFolder(p);
    p.save();
    p.translate(7.0, 6.0);
    p.scale(0.6, 0.6);
    User(p);
    p.restore();
}

void WindowIconPicture(QPainter& p)
{
    ClosedFolder(p);
    p.save();
    // Shrunk to 0.6, the globe covers the folder's lower right, its rim ending near 6.5 + 0.6 *
    // 14.5 = 15.2.
    p.translate(6.5, 6.5);
    p.scale(0.6, 0.6);
    Globe(p);
    p.restore();
}

}  // namespace

// The pictures never change: drawn once per process (images, unlike pixmaps, may outlive the
// application object).
QImage DirTreeStrip()
{
    static const QImage strip = DrawStrip();
    return strip;
}

QIcon DirTreeIcon(const QImage& strip, int index)
{
    // Picture 6 is cut from columns 96 to 111.
    QPixmap piece = QPixmap::fromImage(strip.copy(index * kDirTreeImageSize, 0, kDirTreeImageSize, kDirTreeImageSize));
    // The match is exact, so a strip that was smoothly scaled or lossily stored would keep pinkish
    // edges.
    piece.setMask(piece.createMaskFromColor(kKey, Qt::MaskInColor));
    return QIcon(piece);
}

std::vector<QIcon> DirTreeIcons(const QImage& strip)
{
    // The count comes from the strip's width, 192 / 16 = 12 for the built-in one; a partial cell
    // at the end is ignored.
    std::vector<QIcon> icons;
    for (int i = 0; i < strip.width() / kDirTreeImageSize; ++i)
        icons.push_back(DirTreeIcon(strip, i));
    return icons;
}

QIcon DirectoryWindowIcon()
{
    // Only the images are kept between calls; the pixmaps are made anew each time, since they must
    // not outlive the application object.
    static const QImage small = Render(WindowIconPicture, 16), large = Render(WindowIconPicture, 32);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(small));
    icon.addPixmap(QPixmap::fromImage(large));
    return icon;
}

QPixmap DirTreePicture(int index, int size)
{
    return QPixmap::fromImage(Render(DrawingAt(index), size));
}

QPixmap RootDirectoryPicture(int size)
{
    return QPixmap::fromImage(Render(RootFolderPicture, size));
}
