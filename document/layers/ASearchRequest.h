// Every criterion of one search: which objects, the boundary, name, number,
// contour-type and icon tests, three parameter criteria and how the result
// changes the selection.  Each layer keeps its last one.  Saved with the
// stream tag "sRqs".
#pragma once

#include "framework/base/AObject.h"
#include "framework/base/XSaveable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AParameterRequest;

class ASearchRequest : public AObject, public XSaveable {
public:
    // Three default criteria.
    ASearchRequest();
    ASearchRequest(const ASearchRequest& other);
    ASearchRequest& operator=(const ASearchRequest& other);
    ~ASearchRequest() override;

    // Criterion i, from 0.
    AParameterRequest& Criterion(std::size_t i) { return *criteria[i]; }
    std::size_t CountCriteria() const { return criteria.size(); }

    // Letters a to z turned upper-case, nothing else.
    static std::string UpperCased(std::string text);
    // The name tests: 0 contains, 1 equals, 2 begins with, 3 ends with; any
    // other kind never matches.  Both texts as given (upper-case them first).
    static bool TextMatches(const std::string& text, const std::string& pattern, std::int32_t kind);
    // The number tests: 0 between (both ends included), 1 =, 2 >, 3 >=,
    // 4 <, 5 <=; any other kind never matches.
    static bool NumberMatches(std::int32_t n, std::int32_t kind, std::int32_t from, std::int32_t to);
    // Whether any test or enabled criterion is set.
    bool HasCriteria() const;
    // 0 when a "between" number test or an enabled criterion has its From
    // above its To (the number tests need To above From).
    bool HasValidRanges() const;

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

    // 0 mesh elements, 1 mesh nodes, 2 grid blocks, 3 contours; -1 unset.
    std::int32_t searchFor = -1;
    std::int32_t paramKinds = 16;
    std::int32_t boundary = 0;
    std::int32_t areBoundary = 1;
    std::int32_t name = 0;
    std::int32_t nameDoes = 1;
    std::int32_t nameMatch = 0;
    std::string namePattern;
    std::int32_t number = 0;
    std::int32_t isNumber = 1;
    std::int32_t numRangeType = 0;
    std::int32_t numberFrom = 0;
    std::int32_t numberTo = 0;
    std::int32_t number2 = 0;
    std::int32_t isNumber2 = 1;
    std::int32_t numRangeType2 = 0;
    std::int32_t number2From = 0;
    std::int32_t number2To = 0;
    std::int32_t contour = 0;
    std::int32_t isContour = 1;
    std::int32_t contourType = 0;
    std::int32_t icon = 0;
    std::int32_t iconIs = 1;
    std::int16_t iconNumber = 0;
    std::vector<std::unique_ptr<AParameterRequest>> criteria;
    // 0 replace the selection, 1 add to it, 2 remove from it.
    std::int16_t selectionMode = 0;
};
