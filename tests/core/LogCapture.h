#pragma once

#include "core/Debug.h"

#include "TempFolder.h"

#include <string>

// Sends the engine log into a temporary file for the life of the object, so a
// test can read what was logged and how many errors and warnings were counted.
class LogCapture
{
public:
    LogCapture()
    {
        Debug::DestroyInstance();
        Debug::Instance()->SetLogFile(m_folder.Disk("log.txt").c_str());
    }
    ~LogCapture() { Debug::DestroyInstance(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text() const { return m_folder.Read("log.txt"); }
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }
    int Errors() const { return Debug::Instance()->GetErrorCount(); }
    int Warnings() const { return Debug::Instance()->GetWarningCount(); }

private:
    TempFolder m_folder;
};
