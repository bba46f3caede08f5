#pragma once
// The directory window's own pictures, drawn here in code: the tree's image strip (folders,
// domains, groups, users and links, each collapsed and expanded, and a file for the file list)
// and the window's icon.

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <vector>

constexpr int kDirTreeImageSize = 16;
constexpr int kDirTreeImageCount = 12;
// Position 6 of the strip: a file, the file list's row image.
constexpr int kFileImage = 6;

// The strip: the images side by side, magenta (255, 0, 255) wherever they are transparent.
QImage DirTreeStrip();

// The strip cut into icons with its magenta taken out; one of them.
std::vector<QIcon> DirTreeIcons(const QImage& strip);
QIcon DirTreeIcon(const QImage& strip, int index);

// One picture of the strip drawn afresh at `size` pixels on a transparent ground, for the places
// that show it larger than the tree does.
QPixmap DirTreePicture(int index, int size);
// A user's root directory: a folder bearing a person, at `size` pixels.
QPixmap RootDirectoryPicture(int size);

// The "Directories" window's icon, at 16 and 32 pixels.
QIcon DirectoryWindowIcon();
