#pragma once
// The About box: the program's name and version, and the machine's physical memory.

#include <string>

#include <QDialog>

// The memory line's value, "%lu KB".
std::string FormatPhysicalMemory(unsigned long kilobytes);
// The machine's physical memory in KB, from the page count and page size.
unsigned long PhysicalMemoryKB();

class CAboutBox : public QDialog {
public:
    explicit CAboutBox(QWidget* parent = nullptr, unsigned long memoryKB = PhysicalMemoryKB());
};

// Shows the box modally over `parent`.
void ShowAboutBox(QWidget* parent);
