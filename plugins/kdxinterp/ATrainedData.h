// What a method's prepare hands the program as its handle: the data of one
// parameter's points, answering the method's value at any position.  Every
// evaluation answers a number; without points it is NaN.
#pragma once

namespace kdx {

class ATrainedData {
public:
    virtual ~ATrainedData() = default;
    virtual double Evaluate(double x, double y) const = 0;
};

}  // namespace kdx
