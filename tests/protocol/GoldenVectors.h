#pragma once

// Messages of every catalogue type with the exact bytes they code to (no header space).
// Shared by the codec test and the fuzzer's seed corpus.

#include "protocol/CNMBaseMsg.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace golden
{

struct Vector
{
    std::string name;
    std::function<std::unique_ptr<CNM::BaseMsg>()> build;
    std::string bytes; // testhex notation
};

const std::vector<Vector>& AllVectors();

} // namespace golden
