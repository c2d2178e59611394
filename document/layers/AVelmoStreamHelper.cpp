/*
 * Gathers messages into one text with line feeds between them, and finds this helper on a stream.
 */
#include "document/layers/AVelmoStreamHelper.h"

void AVelmoStreamHelper::AddMessage(const std::string& text) {
    if (!fMessages.empty()) fMessages += '\n';
    fMessages += text;
}

AVelmoStreamHelper* AVelmoStreamHelper::Of(const AStream& stream) {
    return dynamic_cast<AVelmoStreamHelper*>(stream.GetHelper());
}
