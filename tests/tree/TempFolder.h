#pragma once
// A fresh folder under /tmp for the test's disk files, removed with everything in it at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

class CTempFolder {
public:
    CTempFolder()
    {
        char pattern[] = "/tmp/borvane-tree.XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~CTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // `relative` below the folder; a folder made with its parents, or a file with one line.
    std::string Folder(const std::string& relative) const
    {
        std::filesystem::create_directories(m_path + "/" + relative);
        return m_path + "/" + relative;
    }
    std::string File(const std::string& relative) const
    {
        std::ofstream(m_path + "/" + relative) << relative << "\n";
        return m_path + "/" + relative;
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(m_path + "/" + relative); }

private:
    std::string m_path;
};
