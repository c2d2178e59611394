/*
 * Writes expressions to a stream held in memory and reads them back, in the current format and in
 * an older one, and checks the object that the stream factory makes. A test fills a string through
 * one MemoryStream and reads it through a second one with its own offset. An integer written after
 * the body must come back intact, which shows that Read consumes exactly what belongs to the
 * expression.
 */
#include "expression/AExpression.h"

#include "expression/AEvaluateContext.h"
#include "expression/ExpressionValues.h"
#include "framework/base/AStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace expr;

namespace {

// An object stream over a byte string in memory.
class MemoryStream : public AStream {
public:
    // Keeps a reference to the caller's string, which must outlive the stream.
    MemoryStream(std::string& bytes, std::int32_t mode) : fBytes(bytes) { SetMode(mode); }

    int WriteBytes(const void* data, std::int32_t count) override {
        fBytes.append(static_cast<const char*>(data), static_cast<std::size_t>(count));
        return 1;
    }
    int ReadBytes(void* data, std::int32_t count) override {
        // A read is all or nothing: if fewer bytes are left than asked for, it returns 0 and the
        // offset stays where it was.
        if (fRead + static_cast<std::size_t>(count) > fBytes.size()) return 0;
        std::memcpy(data, fBytes.data() + fRead, static_cast<std::size_t>(count));
        fRead += static_cast<std::size_t>(count);
        return 1;
    }

protected:
    std::int64_t BytesLeft() override { return static_cast<std::int64_t>(fBytes.size() - fRead); }

private:
    std::string& fBytes;
    std::size_t fRead = 0;
};

struct RoundTrip {
    std::int32_t binary;
    ADataHandler* handler;
};

TEST(ExpressionStream, BodyRoundTrips) {
    for (const RoundTrip& c : {RoundTrip{0, IntegerHandler()}, RoundTrip{1, StringHandler()},
                               RoundTrip{1, nullptr}, RoundTrip{0, nullptr}}) {
        std::string bytes;
        {
            MemoryStream out(bytes, AStream::kWriteMode);
            out.SetBinary(c.binary);
            AExpression e(nullptr, c.handler);
            e.SetText("Layer.Value * 2");
            e.Write(out);
            out.WriteInt(777);
        }
        MemoryStream in(bytes, AStream::kReadMode);
        in.SetBinary(c.binary);
        // Starts with another handler, another text and a built tree, so the checks below fail if
        // Read leaves any of them in place.
        AExpression e(nullptr, RealHandler());
        e.SetText("1");
        AEvaluateContext cx;
        GeneralValue v;
        e.Evaluate(cx, v);
        ASSERT_EQ(e.HasTree(), 1);
        e.Read(in);
        std::int32_t after = 0;
        in.ReadInt(after);
        EXPECT_EQ(e.Text(), "Layer.Value * 2");
        EXPECT_EQ(e.DataHandler(), c.handler);
        EXPECT_EQ(e.HasTree(), 0);
        EXPECT_EQ(after, 777);
    }
}

TEST(ExpressionStream, OldBodiesHaveNoTypeCodeAndReadAsReal) {
    // A body as a format-45 writer left it: the text alone.
    std::string bytes;
    {
        MemoryStream out(bytes, AStream::kWriteMode);
        out.WriteString("$NA");
        out.WriteInt(777);
    }
    // The header starts with the format version as text in 7 bytes.
    ASSERT_EQ(bytes.substr(0, 2), "82");
    // Replaces two digits by two digits, so the rest of the header and the body keep their
    // positions.
    bytes.replace(0, 2, "45");

    MemoryStream in(bytes, AStream::kReadMode);
    ASSERT_EQ(in.GetVersion().DataVersion(), 45);
    AExpression e(nullptr, nullptr);
    e.Read(in);
    std::int32_t after = 0;
    in.ReadInt(after);
    EXPECT_EQ(e.Text(), "$NA");
    // The expression was made without a handler, so the real one is set by Read because the body
    // has no type code.
    EXPECT_EQ(e.DataHandler(), RealHandler());
    EXPECT_EQ(after, 777);
}

TEST(ExpressionStream, FactoryMakesAnEmptyExpression) {
    std::unique_ptr<XSaveable> made(FindStreamFactory(AStreamTag("Expr")));
    auto* e = dynamic_cast<AExpression*>(made.get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Text(), "0");
    EXPECT_EQ(e->FunctionOwner(), nullptr);
    EXPECT_EQ(e->DataHandler(), nullptr);
    EXPECT_EQ(e->StreamTag(), AStreamTag("Expr"));
}

}  // namespace
