#pragma once

#include <string>

// Sends this process's error output (descriptor 2) to a temporary file while it lives, for tests
// that check what a component reports there. Text() reads what has been written so far.
class ErrorOutputCapture {
public:
    ErrorOutputCapture();
    ~ErrorOutputCapture();
    ErrorOutputCapture(const ErrorOutputCapture&) = delete;
    ErrorOutputCapture& operator=(const ErrorOutputCapture&) = delete;

    std::string Text() const;

private:
    int savedFd_ = -1;
    int fileFd_ = -1;
};
