#include "admin/CommandIcons.h"

#include "admin/MenuCommands.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

namespace {

using Draw = void (*)(QPainter&);

const QColor kOutline(40, 48, 60);
const QColor kBlue(47, 109, 181);
const QColor kLightBlue(124, 170, 226);
const QColor kTeal(38, 140, 130);
const QColor kSkin(242, 201, 160);
const QColor kGreen(46, 158, 62);
const QColor kRed(200, 50, 43);

QPen Outline(qreal width = 1.5)
{
    return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The points are in the painter's current coordinates and should span the shape to be filled. The
// lighter tone lies at `from`, so passing the upper left corner first lights the picture from
// there.
QLinearGradient Shade(QPointF from, QPointF to, QColor colour)
{
    QLinearGradient g(from, to);
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour);
    return g;
}

// A head and shoulders; `at` is the centre of the head, `s` the size (1 = the full grid).
void Person(QPainter& p, QPointF at, qreal s, QColor shirt)
{
    // Without the save and restore, the shift and scale would also apply to whatever is drawn
    // next, such as a second person or the badge.
    p.save();
    p.translate(at);
    p.scale(s, s);
    QPainterPath body;
    body.moveTo(-11, 20);
    body.lineTo(-11, 15);
    body.cubicTo(-11, 9, -6, 6, 0, 6);
    body.cubicTo(6, 6, 11, 9, 11, 15);
    body.lineTo(11, 20);
    body.closeSubpath();
    // Dividing by `s` undoes the scaling for the line width: at 0.8 the pen is 1.875 wide, which
    // comes out as 1.5 on the grid.
    p.setPen(Outline(1.5 / s));
    p.setBrush(Shade(QPointF(-11, 6), QPointF(11, 20), shirt));
    p.drawPath(body);
    p.setBrush(Shade(QPointF(-5, -6), QPointF(5, 4), kSkin));
    p.drawEllipse(QPointF(0, -1), 6, 6.5);
    p.restore();
}

// The green "add" badge in the lower right corner.
void Plus(QPainter& p)
{
    // The disc reaches from 17.5 to 31.5 both ways and covers part of the picture, so Plus has to
    // be called last. Its white rim sets it off from what lies below.
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(24.5, 24.5), 7, 7);
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(24.5, 20.5), QPointF(24.5, 28.5));
    p.drawLine(QPointF(20.5, 24.5), QPointF(28.5, 24.5));
}

void Globe(QPainter& p, QPointF c, qreal r)
{
    // The gradient's centre sits up and left of the globe's, which puts the highlight off centre
    // and makes the disc look round.
    QRadialGradient sea(c - QPointF(r / 3, r / 3), r * 1.4);
    sea.setColorAt(0, kLightBlue.lighter(120));
    sea.setColorAt(1, kBlue);
    p.setPen(Outline());
    p.setBrush(sea);
    p.drawEllipse(c, r, r);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r * 0.45, r);
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    for (qreal dy : {-0.55, 0.55}) {
        // Half the width of the circle at 0.55 of its radius: the square root of 1 - 0.55 * 0.55
        // is about 0.84. For a radius of 13 the line runs 10.9 to each side and ends at the rim.
        const qreal half = r * 0.84;
        p.drawLine(QPointF(c.x() - half, c.y() + dy * r), QPointF(c.x() + half, c.y() + dy * r));
    }
}

// A small screen on its stand, its top left corner at `at`.
void Monitor(QPainter& p, QPointF at)
{
    p.setPen(Outline());
    p.setBrush(QColor(210, 214, 222));
    // The stand is 5 wide and starts 4 in, which centres it under the 13 wide case.
    p.drawRect(QRectF(at.x() + 4, at.y() + 11, 5, 2));
    p.drawRoundedRect(QRectF(at.x(), at.y(), 13, 11), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Shade(at, at + QPointF(13, 11), kBlue));
    p.drawRect(QRectF(at.x() + 2, at.y() + 2, 9, 7));
}

void DrawUser(QPainter& p)
{
    Person(p, QPointF(16, 11), 1.0, kBlue);
}

void DrawGroup(QPainter& p)
{
    // The rear figure comes first, so the blue one overlaps it.
    Person(p, QPointF(21, 10), 0.8, kTeal);
    Person(p, QPointF(12, 13), 0.85, kBlue);
}

void DrawAddUser(QPainter& p)
{
    Person(p, QPointF(13, 11), 0.9, kBlue);
    Plus(p);
}

void DrawAddGroup(QPainter& p)
{
    Person(p, QPointF(19, 9), 0.7, kTeal);
    Person(p, QPointF(11, 12), 0.75, kBlue);
    Plus(p);
}

void DrawDomains(QPainter& p)
{
    Globe(p, QPointF(16, 16), 13);
}

void DrawAddDomain(QPainter& p)
{
    Globe(p, QPointF(13, 13), 11);
    Plus(p);
}

void DrawConnections(QPainter& p)
{
    p.setPen(QPen(kOutline, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath cable;
    cable.moveTo(8, 16);
    // The end at (24, 17) lies inside the second monitor, whose case begins at y = 16.5. Drawing
    // the monitors after the cable hides that end.
    cable.cubicTo(8, 24, 24, 8, 24, 17);
    p.drawPath(cable);
    Monitor(p, QPointF(1.5, 2.5));
    Monitor(p, QPointF(17.5, 16.5));
}

void DrawConsole(QPainter& p)
{
    p.setPen(Outline());
    p.setBrush(QColor(210, 214, 222));
    p.drawRoundedRect(QRectF(2.5, 4.5, 27, 23), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(28, 32, 40));
    // Leaves a lighter strip above the dark area, like a window's title bar.
    p.drawRect(QRectF(4.5, 9.5, 23, 16));
    p.setPen(QPen(QColor(110, 230, 120), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(8, 13.5), QPointF(12, 17), QPointF(8, 20.5)}));
    p.drawLine(QPointF(14, 21), QPointF(20, 21));
}

void DrawKill(QPainter& p)
{
    p.setPen(Outline());
    p.setBrush(Shade(QPointF(4, 4), QPointF(28, 28), kRed));
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setPen(QPen(Qt::white, 3.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 11), QPointF(21, 21));
    p.drawLine(QPointF(21, 11), QPointF(11, 21));
}

void DrawSpy(QPainter& p)
{
    p.setPen(QPen(kOutline, 5, Qt::SolidLine, Qt::RoundCap));
    // The handle goes first, so the lens covers its inner end and the two look joined.
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
    QRadialGradient glass(QPointF(10, 10), 12);
    glass.setColorAt(0, QColor(235, 245, 255));
    glass.setColorAt(1, kLightBlue);
    p.setPen(QPen(kOutline, 2.5));
    p.setBrush(glass);
    p.drawEllipse(QPointF(13, 13), 9.5, 9.5);
    p.setPen(QPen(QColor(255, 255, 255, 220), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, counterclockwise from three o'clock. This runs
    // from 100 to 170 degrees, a glint at the upper left of the lens.
    p.drawArc(QRectF(7, 7, 12, 12), 100 * 16, 70 * 16);
}

void DrawMessage(QPainter& p)
{
    QPainterPath balloon;
    balloon.addRoundedRect(QRectF(2.5, 4.5, 27, 18), 5, 5);
    QPainterPath tail;
    tail.moveTo(8, 21);
    tail.lineTo(7, 29);
    tail.lineTo(15, 21.5);
    tail.closeSubpath();
    p.setPen(Outline());
    p.setBrush(Shade(QPointF(2, 4), QPointF(30, 24), QColor(250, 226, 120)));
    // The tail starts inside the balloon, and uniting the two paths removes the outline where they
    // overlap.
    p.drawPath(balloon.united(tail));
    p.setPen(QPen(kOutline, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 10.5), QPointF(24, 10.5));
    p.drawLine(QPointF(8, 15.5), QPointF(20, 15.5));
}

void DrawBroadcast(QPainter& p)
{
    p.setPen(Outline());
    p.setBrush(QColor(150, 158, 170));
    p.drawPolygon(QPolygonF({QPointF(16, 13), QPointF(10, 30), QPointF(22, 30)}));
    p.setBrush(kRed);
    p.drawEllipse(QPointF(16, 11), 3, 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
    // Each radius gives two arcs around the ball at (16, 11): -40 to 40 degrees on the right and
    // 140 to 220 on the left.
    for (qreal r : {6.5, 11.0}) {
        const QRectF arc(16 - r, 11 - r, 2 * r, 2 * r);
        p.drawArc(arc, -40 * 16, 80 * 16);
        p.drawArc(arc, 140 * 16, 80 * 16);
    }
}

void DrawProgram(QPainter& p)
{
    p.setPen(Outline());
    p.setBrush(Shade(QPointF(2, 2), QPointF(30, 30), kBlue));
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    // A folder with the two ways a file travels.
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(QColor(250, 214, 110));
    QPainterPath folder;
    folder.moveTo(6, 11);
    folder.lineTo(12, 11);
    folder.lineTo(14, 13);
    folder.lineTo(26, 13);
    folder.lineTo(26, 25);
    folder.lineTo(6, 25);
    folder.closeSubpath();
    p.drawPath(folder);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue.darker(130));
    p.drawPolygon(QPolygonF({QPointF(12, 15), QPointF(8.5, 19), QPointF(10.8, 19), QPointF(10.8, 23), QPointF(13.2, 23),
                             QPointF(13.2, 19), QPointF(15.5, 19)}));
    p.drawPolygon(QPolygonF({QPointF(20, 23), QPointF(16.5, 19), QPointF(18.8, 19), QPointF(18.8, 15),
                             QPointF(21.2, 15), QPointF(21.2, 19), QPointF(23.5, 19)}));
}

struct CommandPicture {
    int command;
    Draw draw;
};

// One picture per command that has a toolbar button or opens a child window.
const CommandPicture kPictures[] = {
    {Command::Broadcast, DrawBroadcast},
    {Command::AddUser, DrawAddUser},
    {Command::AddDomain, DrawAddDomain},
    {Command::AddGroup, DrawAddGroup},
    {Command::Domains, DrawDomains},
    {Command::Users, DrawUser},
    {Command::Groups, DrawGroup},
    {Command::Connections, DrawConnections},
    {Command::Console, DrawConsole},
    {Command::Kill, DrawKill},
    {Command::Spy, DrawSpy},
    {Command::Message, DrawMessage},
};

// Draws every size anew instead of shrinking one bitmap, so lines are smoothed for the pixels they
// get: one grid unit is half a pixel at 16 and one and a half at 48. Pixmaps need the GUI
// application object to exist first.
QIcon Render(Draw draw)
{
    QIcon icon;
    for (int size : {16, 20, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        // A new pixmap's contents are undefined, so it has to be cleared before painting.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        draw(p);
        // Painting must be finished before the icon takes its copy of the pixmap.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

// Renders again on each call, so a caller that needs the icon often should keep it.
QIcon CommandIcon(int commandId)
{
    for (const CommandPicture& picture : kPictures)
        if (picture.command == commandId)
            return Render(picture.draw);
    return {};
}

QIcon ProgramIcon()
{
    return Render(DrawProgram);
}
