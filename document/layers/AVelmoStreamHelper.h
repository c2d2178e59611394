// What a project hands to the stream for the time of one write or read, so
// that the objects inside can report: message lines, shown once after a
// read, and an error flag that fails the whole write or read.
#pragma once

#include <string>

#include "framework/base/AStream.h"

class ADocument;

class AVelmoStreamHelper : public AStreamHelper {
public:
    explicit AVelmoStreamHelper(ADocument* document = nullptr) : fDocument(document) {}

    // Appends the text, on a line of its own after earlier messages.
    virtual void AddMessage(const std::string& text);
    virtual std::string GetMessages() const { return fMessages; }
    virtual void SetError() { fError = 1; }
    virtual int HasError() const { return fError; }
    ADocument* GetDocument() const { return fDocument; }

    // The project's helper of the stream, or null.
    static AVelmoStreamHelper* Of(const AStream& stream);

private:
    ADocument* fDocument;
    std::string fMessages;
    int fError = 0;
};
