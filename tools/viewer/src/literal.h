#pragma once

#include <string>
#include <vector>

namespace viewer {

// A value as a scenario writes it, before it is given the type of the parameter or result that
// it fills.
struct Literal {
    enum class Kind {
        Number,     // 42, -7, 0x1F, 1.5, -2e3 (text holds it as written)
        Text,       // "..."
        Character,  // 'c'
        True,
        False,
        Null,      // a null handle
        Object,    // @name: an object of the stand-in (text holds the name)
        Argument,  // $N: the N-th parameter of the call being handled (index holds N)
        Kept,      // name: a handle kept by a "keep" step (text holds the name)
        List,      // [a b c]: a sequence
        Group,     // (a b c): a geometry value or a record, its fields in order
    };
    Kind kind = Kind::Null;
    std::string text;
    int index = 0;
    std::vector<Literal> items;
};

}  // namespace viewer
