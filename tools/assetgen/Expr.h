// Per-frame values of picture recipes: a number or text that may change from frame to frame.
//
// An attribute of a shape is a plain value ("12", "#ff8800", "hello") or one of these forms, evaluated
// for each frame of an animated picture (n = the frame's number as in its file name, i = its position
// 0..count-1 in the frame list, t = i / (count - 1)):
//   v@n,v@n,...          keyframes: linear between the listed frame numbers, held before the first and
//                        after the last (e.g. "0@1,90@10,0@19")
//   lin(a,b)             a at the first frame, b at the last, linear in t
//   smooth(a,b)          the same with an ease in and out
//   osc(c,amp,period[,phase])  c + amp * sin(2 pi (i / period + phase)); period in frames
//   bounce(base,h,period)      base - h * |sin(pi i / period)|: a hop of height h every period frames
//                        (picture y grows downwards, so the hop goes up)
//   each(a|b|c)          the i-th item (wrapping), numbers or text
// This file knows nothing about shapes; Picture.cpp decides which attributes are numbers, colours or text.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/RecipeText.h"

namespace assetgen {

struct FrameContext {
    int number = 1;  // the frame's number as it appears in the file name
    int index = 0;   // position in the frame list
    int count = 1;   // frames in the list
};

class Expr {
public:
    Expr() = default;
    // Parses `text`; errors name `where`.
    static Expr parse(const std::string& text, const RecipeLine& where);
    static Expr constant(double v);

    double number(const FrameContext& f) const;
    std::string text(const FrameContext& f) const;
    bool isConstant() const { return kind_ == Kind::Literal; }

private:
    enum class Kind { Literal, Keyframes, Lin, Smooth, Osc, Bounce, Each };
    Kind kind_ = Kind::Literal;
    std::string literal_;
    bool literalIsNumber_ = false;
    double literalNumber_ = 0;
    std::vector<double> args_;                        // function arguments
    std::vector<std::pair<int, double>> keys_;        // (frame number, value), sorted by frame
    std::vector<std::string> items_;                  // each(...)
    std::string source_;                              // for error messages
    std::string where_;
};

// Frame lists: "a..b", "a..b/step" and comma lists of those ("1..9,12"). Throws on an empty or
// backwards range.
std::vector<int> parseFrameList(const std::string& text, const RecipeLine& where);

// Fills the single "%d" (or "%ld") of a numbered file name with n, as the game's formats do:
// "main/deng00%d.png" and 10 give "main/deng0010.png".
std::string fillNumber(const std::string& format, int n);
// True when `name` holds exactly one "%d" or "%ld" and no other conversion.
bool hasNumberSlot(const std::string& name);

}  // namespace assetgen
