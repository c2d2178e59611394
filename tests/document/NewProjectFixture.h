// A new project with its default layers and managers, headless, for the
// tests that need a whole project document.
#pragma once

#include "document/AMeshDocument.h"
#include "tests/framework/WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace projecttest {

class NewProjectTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        document = std::make_unique<AMeshDocument>();
        document->InitDocument(application.get(), nullptr, nullptr);
        document->SetUpNewDocument(0);
    }
    void TearDown() override {
        document.reset();
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        WindowsTest::TearDown();
    }

    std::unique_ptr<AMeshDocument> document;
};

}  // namespace projecttest
