#include "tree/MessageIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// A round badge in `colour`, lit from the upper left, with a darker rim.
void Badge(QPainter& p, const QColor& colour)
{
    QRadialGradient fill(QPointF(12, 10), 20);
    fill.setColorAt(0, colour.lighter(150));
    fill.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(160), 1.5));
    p.setBrush(fill);
    p.drawEllipse(QPointF(16, 16), 14, 14);
}

// A glyph drawn as strokes, so that it looks the same whatever fonts the machine has.
void Stroke(QPainter& p, const QPainterPath& path, const QColor& colour, qreal width)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void Dot(QPainter& p, QPointF at, const QColor& colour, qreal radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(at, radius, radius);
}

void Information(QPainter& p)
{
    Badge(p, QColor(36, 104, 196));
    QPainterPath stem;
    stem.moveTo(16, 14);
    stem.lineTo(16, 24);
    Stroke(p, stem, Qt::white, 3.6);
    Dot(p, QPointF(16, 8.8), Qt::white, 2.3);
}

void Warning(QPainter& p)
{
    QPainterPath triangle;
    triangle.moveTo(16, 2.5);
    triangle.lineTo(30, 28.5);
    triangle.lineTo(2, 28.5);
    triangle.closeSubpath();
    QLinearGradient fill(0, 3, 0, 29);
    fill.setColorAt(0, QColor(255, 228, 90));
    fill.setColorAt(1, QColor(240, 176, 20));
    p.setPen(QPen(QColor(150, 100, 0), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(triangle);
    QPainterPath bar;
    bar.moveTo(16, 10.5);
    bar.lineTo(16, 19.5);
    Stroke(p, bar, QColor(40, 30, 0), 3.4);
    Dot(p, QPointF(16, 24.2), QColor(40, 30, 0), 2.0);
}

void Error(QPainter& p)
{
    Badge(p, QColor(200, 40, 36));
    QPainterPath cross;
    cross.moveTo(10.5, 10.5);
    cross.lineTo(21.5, 21.5);
    cross.moveTo(21.5, 10.5);
    cross.lineTo(10.5, 21.5);
    Stroke(p, cross, Qt::white, 3.6);
}

void Question(QPainter& p)
{
    Badge(p, QColor(36, 104, 196));
    QPainterPath hook;
    hook.moveTo(11.5, 12.5);
    hook.cubicTo(11.5, 6.5, 20.5, 6.5, 20.5, 12.0);
    hook.cubicTo(20.5, 15.5, 16, 15.5, 16, 19.5);
    Stroke(p, hook, Qt::white, 3.4);
    Dot(p, QPointF(16, 24.2), Qt::white, 2.1);
}

}  // namespace

QPixmap MessagePicture(OperatorIcon icon, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    switch (icon) {
    case OperatorIcon::Information: Information(p); break;
    case OperatorIcon::Warning: Warning(p); break;
    case OperatorIcon::Error: Error(p); break;
    case OperatorIcon::Question: Question(p); break;
    }
    return pixmap;
}
