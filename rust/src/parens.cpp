// The parenthesis rules of printing from the syntax tree (see parens.hpp).
//
// Printing walks an expression from the outside in, carrying where the current subexpression
// stands (a Place): whether it begins a statement or a match arm, whether it lies in a condition,
// which operator comes before it and which after. A subexpression is wrapped when its binding
// strength, adjusted for its place, is too weak for the operator around it, or when its place
// alone demands it. Operators whose right operand runs to the end of the expression (closures,
// jumps, ranges, `let`) are looked through on their right side to see whether the operator that
// follows could be swallowed by them (their reach).
#include "parens.hpp"

#include <algorithm>
#include <unordered_map>

namespace rust::parens {
namespace {

struct Place {
  Precedence before = Precedence::Jump;  // the operator whose right-hand side ends here
  Precedence after = Precedence::Jump;   // the operator that follows
  bool stmt = false;                     // the whole of an expression statement
  bool stmt_start = false;               // begins an expression statement, not all of it
  bool arm = false;                      // the whole body of a match arm
  bool arm_start = false;                // begins the body of a match arm, not all of it
  bool condition = false;                // a struct literal here would end the condition
  bool condition_end = false;            // the end of a condition
  bool optional_start = false;           // begins an operand that may be absent, in a condition
  bool after_begins_expr = false;        // the operator after it can also begin an expression
  bool after_continues = false;          // something follows it (it does not reach the end)
  bool after_opens_args = false;         // the operator after it is `<` or `<<`
};

constexpr Place kPlain{};

// The operator after a left operand, as left_operand() places the operand before it.
struct NextOperator {
  Precedence op = Precedence::Jump;
  bool begins_expr = false;  // it can also begin an expression (`-`, `&`, `(`, `[`, `..` ...)
  bool opens_args = false;   // it is `<` or `<<`, which could open generic arguments
  bool dotted = false;       // `.` or `?`: a statement or match arm goes on past it
};

// The operator before a right operand, as right_place() places the operand after it.
struct PrevOperator {
  Precedence op = Precedence::Jump;
  bool allows_struct = false;  // a jump: a struct literal in its value does not end a condition
  bool optional = false;       // the operand may be absent (a range's end, a break's value)
};

// How the look down a right side (Wraps::right_reach) answers at an operator whose right operand
// runs on (a jump, a closure, `let`; an assignment, a binary or a prefix operation unless a closed
// form follows): Look, by looking on down that operand; Takes, at once that the operator after is
// taken in, as it is below an operator whose order with that one has settled it.
enum class Nested : std::uint8_t { Look, Takes };

enum class Reach : std::uint8_t { None, Lost, Takes };

class Wraps {
 public:
  Wraps(std::span<const Node> nodes, std::vector<TokenRange>& out) : n_(nodes), out_(out) {}

  // Walks the expression `e` from the outside in. Operator and postfix chains nest without limit
  // on their left (`a + b + ...`, `x.f().g()...`): the walk calls itself for the first
  // kRecursion levels only, and goes down a deeper subexpression with a stack of its own, in the
  // same order, so that the depth costs no call stack.
  void print(std::uint32_t e, Place p) {
    if (depth_ < kRecursion) {
      ++depth_;
      print_node(e, p);
      --depth_;
      return;
    }
    print_stacked(e, p);
  }

 private:
  // print() below kRecursion levels; out of line, so that the frames of the levels above stay
  // small.
  [[gnu::noinline]] void print_stacked(std::uint32_t e, Place p) {
    const int depth = depth_;
    depth_ = kStacked;
    pending_.push_back(Pending{.e = e, .wrapped = false, .place = p});
    while (!pending_.empty()) {
      const Pending next = pending_.back();
      pending_.pop_back();
      Place q = next.place;
      if (next.wrapped) {
        wrap(n_[next.e].first, n_[next.e].last);
        q = kPlain;
      }
      // The operands print_node gives go on the stack in reverse, the first to print on top.
      const std::size_t base = pending_.size();
      print_node(next.e, q);
      std::reverse(pending_.begin() + static_cast<std::ptrdiff_t>(base), pending_.end());
    }
    depth_ = depth;
  }

  // A subexpression still to print, in parentheses when `wrapped`.
  struct Pending {
    std::uint32_t e;
    bool wrapped;
    Place place;
  };

  // Prints the node `e` in place `p`: parentheses around it where the place demands them, then
  // its operands, each in the place it stands in.
  void print_node(std::uint32_t e, Place p) {
    const Node& x = n_[e];
    if (needs_wrap(p, x)) {
      wrap(x.first, x.last);
      p = kPlain;
    }
    switch (x.kind) {
      case Kind::Assign:
        attributed(x, p, [&](Place q) { assignment(x, q); });
        return;
      case Kind::Binary:
        attributed(x, p, [&](Place q) { binary(x, q); });
        return;
      case Kind::Cast:
        attributed(x, p, [&](Place q) { cast(x, q); });
        return;
      case Kind::Range:
        attributed(x, p, [&](Place q) { range(x, q); });
        return;
      case Kind::Await:
      case Kind::Field:
      case Kind::MethodCall:
      case Kind::Try:
      case Kind::Call:
      case Kind::Index:
        postfix(x, p);
        return;
      case Kind::RawAddr:
      case Kind::Reference:
      case Kind::Unary:
      case Kind::Let:
        prefix(x, p);
        return;
      case Kind::Break:
      case Kind::Return:
      case Kind::Yield:
      case Kind::Closure:
        runs_to_end(x, p);
        return;
      default:
        return;  // closed forms: what they hold prints as expressions of its own
    }
  }

  // `a = b`.
  void assignment(const Node& x, Place p) {
    const auto [prec, left] = left_operand(p, x.left, {.op = Precedence::Assign});
    sub(x.left, prec <= Precedence::Range, left);
    sub(x.right, right_place(p, {.op = Precedence::Assign}));
  }

  // `x as T`.
  void cast(const Node& x, Place p) {
    const auto [prec, operand] = left_operand(p, x.left, {.op = Precedence::Cast});
    sub(x.left, prec < Precedence::Cast, operand);
  }

  // `a..b`, `a..`, `..b`.
  void range(const Node& x, Place p) {
    if (x.left != kNoNode) {
      const auto [prec, start] =
          left_operand(p, x.left, {.op = Precedence::Range, .begins_expr = true});
      sub(x.left, prec <= Precedence::Range, start);
    }
    if (x.right != kNoNode) {
      const Place end = right_place(p, {.op = Precedence::Range, .optional = true});
      sub(x.right, right_strength(end, x.right) <= Precedence::Range, end);
    }
  }

  // The forms that apply to the expression before them: `.await`, `.field`, `.method()`, `?`,
  // calls and indexing. A call of a named field needs it in parentheses, `(x.f)()`.
  void postfix(const Node& x, Place p) {
    const bool dotted = x.kind != Kind::Call && x.kind != Kind::Index;
    const auto [prec, base] = left_operand(
        p, x.left, {.op = Precedence::Unambiguous, .begins_expr = !dotted, .dotted = dotted});
    const Node& f = n_[x.left];
    const bool named_field_call = x.kind == Kind::Call && f.kind == Kind::Field;
    sub(x.left, named_field_call ? (f.flags & kNamedMember) != 0 : prec < Precedence::Unambiguous,
        base);
  }

  // The prefix operators and `let`, before an operand that must bind at least as tightly.
  void prefix(const Node& x, Place p) {
    const Precedence op = x.kind == Kind::Let ? Precedence::Let : Precedence::Prefix;
    const Place q = right_place(p, {.op = op});
    sub(x.right, right_strength(q, x.right) < op, q);
  }

  // Jumps and closures: their value or body runs to the end of the expression, and needs
  // parentheses only where a break's value begins with a label, which would be read as the
  // break's own: `break ('a: loop {})`.
  void runs_to_end(const Node& x, Place p) {
    if (x.right == kNoNode) return;
    switch (x.kind) {
      case Kind::Break:
        sub(x.right, (x.flags & kLabel) == 0 && leading_label(x.right),
            right_place(p, {.op = Precedence::Jump, .allows_struct = true, .optional = true}));
        return;
      case Kind::Closure:
        sub(x.right, right_place(p, {.op = Precedence::Jump}));
        return;
      default:  // return, yield
        sub(x.right, right_place(p, {.op = Precedence::Jump, .allows_struct = true}));
        return;
    }
  }

  void wrap(std::uint32_t first, std::uint32_t last) { out_.push_back(TokenRange{first, last}); }

  // An operand of the node being printed, in parentheses when it `needs` them: printed after
  // the operands given before it, each with all it holds.
  void sub(std::uint32_t e, bool needs, Place p) {
    if (depth_ == kStacked) {
      pending_.push_back(Pending{.e = e, .wrapped = needs, .place = p});
      return;
    }
    if (needs) {
      wrap(n_[e].first, n_[e].last);
      p = kPlain;
    }
    print(e, p);
  }
  // An operand that needs no parentheses of its own.
  void sub(std::uint32_t e, Place p) { sub(e, false, p); }

  // An assignment, binary operation, cast or range with outer attributes prints them before
  // parentheses around the rest.
  template <typename F>
  void attributed(const Node& x, Place p, F body) {
    if ((x.flags & kOuterAttrs) != 0) {
      wrap(x.start, x.last);
      p = kPlain;
    }
    body(p);
  }

  // `a + b`, `a += b`: comparisons do not chain, and an assignment binds to the right.
  void binary(const Node& x, Place p) {
    const Precedence op = x.prec;
    const auto [left_prec, left] = left_operand(p, x.left,
                                                {.op = op,
                                                 .begins_expr = (x.flags & kOpBeginsExpr) != 0,
                                                 .opens_args = (x.flags & kOpBeginsArgs) != 0});
    const bool left_wrap = op == Precedence::Assign    ? left_prec <= Precedence::Range
                           : op == Precedence::Compare ? left_prec <= op
                                                       : left_prec < op;
    const Place right = right_place(p, {.op = op});
    const bool right_wrap = op != Precedence::Assign && right_strength(right, x.right) <= op;
    sub(x.left, left_wrap, left);
    sub(x.right, right_wrap, right);
  }

  // --- Places -------------------------------------------------------------------------------

  struct Placed {
    Precedence prec;
    Place place;
  };

  // The left operand of the operator `next`: it begins whatever its parent begins. A statement
  // or match arm goes on past `.` and `?` (`dotted`), so the operand of those takes the place of
  // the whole.
  Placed left_operand(Place p, std::uint32_t e, NextOperator next) const {
    const bool stmt = p.stmt || p.stmt_start;
    const bool arm = p.arm || p.arm_start;
    Place q = p;
    q.after = next.op;
    q.stmt = next.dotted && stmt;
    q.stmt_start = !next.dotted && stmt;
    q.arm = next.dotted && arm;
    q.arm_start = !next.dotted && arm;
    q.condition_end = false;
    q.after_begins_expr = next.begins_expr;
    q.after_continues = true;
    q.after_opens_args = next.opens_args;
    return Placed{left_strength(q, e), q};
  }

  // The right-hand side of the operator `prev`.
  static Place right_place(Place p, PrevOperator prev) {
    Place q = p;
    q.before = prev.op;
    q.stmt = false;
    q.stmt_start = false;
    q.arm = false;
    q.arm_start = false;
    q.condition = p.condition && !prev.allows_struct;
    q.optional_start = p.condition && prev.optional;
    return q;
  }

  // --- Strength -------------------------------------------------------------------------------

  // The binding strength of an expression as such.
  Precedence strength_of(const Node& x) const {
    const Precedence attributed =
        (x.flags & kOuterAttrs) != 0 ? Precedence::Prefix : Precedence::Unambiguous;
    switch (x.kind) {
      case Kind::Closure:
        return (x.flags & kDefaultOutput) != 0 ? Precedence::Jump : attributed;
      case Kind::Break:
      case Kind::Return:
      case Kind::Yield:
        return x.right != kNoNode ? Precedence::Jump : Precedence::Unambiguous;
      case Kind::Assign:
        return Precedence::Assign;
      case Kind::Range:
        return Precedence::Range;
      case Kind::Binary:
        return x.prec;
      case Kind::Let:
        return Precedence::Let;
      case Kind::Cast:
        return Precedence::Cast;
      case Kind::RawAddr:
      case Kind::Reference:
      case Kind::Unary:
        return Precedence::Prefix;
      case Kind::Verbatim:
        return Precedence::Unambiguous;
      default:
        return attributed;
    }
  }

  // The strength adjusted for its neighbours: a jump without a value before an operator that
  // could begin one is weakest; what runs to the end binds tightly when nothing follows; a cast
  // to a path type before `<` would take it as generic arguments.
  Precedence strength(Place p, const Node& x) const {
    const bool valueless = x.right == kNoNode;
    if (p.after_begins_expr && valueless &&
        (x.kind == Kind::Break || x.kind == Kind::Return || x.kind == Kind::Yield)) {
      return Precedence::Jump;
    }
    if (!p.after_continues) {
      switch (x.kind) {
        case Kind::Break:
        case Kind::Closure:
        case Kind::Let:
        case Kind::Return:
        case Kind::Yield:
          return Precedence::Prefix;
        case Kind::Range:
          if (x.left == kNoNode) return Precedence::Prefix;
          break;
        default:
          break;
      }
    }
    if (p.after_opens_args && x.kind == Kind::Cast && (x.flags & kBarePathType) != 0) {
      return Precedence::Jump;
    }
    return strength_of(x);
  }

  Precedence left_strength(Place p, std::uint32_t e) const {
    if (!p.after_begins_expr || p.after == Precedence::Range) {
      if (right_reach(e, p, Precedence::Jump, Nested::Look) == Reach::Lost && opens_weaker(e, p)) {
        return Precedence::Unambiguous;
      }
    }
    return strength(p, n_[e]);
  }

  Precedence right_strength(Place p, std::uint32_t e) const {
    const Precedence plain = strength(p, n_[e]);
    const bool weak = p.before == Precedence::Assign || p.before == Precedence::Let ||
                              p.before == Precedence::Prefix
                          ? plain < p.before
                          : plain <= p.before;
    const bool swallowed =
        p.after == Precedence::Range || p.after == Precedence::Or || p.after == Precedence::And
            ? true
            : !p.after_begins_expr;
    if (weak && swallowed) {
      const Reach s = right_reach(e, p, p.before, Nested::Look);
      if ((s == Reach::Lost || s == Reach::None) && opens_weaker(e, p)) return Precedence::Prefix;
    }
    return plain;
  }

  // --- Places that demand parentheses ---------------------------------------------------------

  // Whether a statement ends after the expression without a semicolon (block-like forms).
  static bool ends_statement(const Node& x) {
    if (x.kind == Kind::Macro) return (x.flags & kBraceMacro) != 0;
    return ends_arm(x);
  }
  // Whether a match arm ends after the expression without a comma.
  static bool ends_arm(const Node& x) {
    switch (x.kind) {
      case Kind::If:
      case Kind::Match:
      case Kind::Block:
      case Kind::Unsafe:
      case Kind::While:
      case Kind::Loop:
      case Kind::ForLoop:
      case Kind::TryBlock:
      case Kind::Const:
        return true;
      default:
        return false;
    }
  }

  static bool plain_block(const Node& x) {
    return x.kind == Kind::Block && (x.flags & (kOuterAttrs | kInnerAttrs | kLabel)) == 0;
  }

  bool needs_wrap(Place p, const Node& x) const {
    const bool valueless = x.right == kNoNode;
    return (p.stmt_start && ends_statement(x)) ||
           ((p.stmt || p.stmt_start) && x.kind == Kind::Let) || (p.arm_start && ends_arm(x)) ||
           (p.condition && x.kind == Kind::Struct) ||
           (p.condition_end && valueless && (x.kind == Kind::Return || x.kind == Kind::Yield)) ||
           (p.condition_end && !p.condition &&
            ((x.kind == Kind::Break && valueless) || x.kind == Kind::Path ||
             (x.kind == Kind::Range && valueless))) ||
           (p.optional_start && plain_block(x));
  }

  // Whether the expression begins with the label of a loop or block.
  bool leading_label(std::uint32_t e) const {
    for (;;) {
      const Node& x = n_[e];
      switch (x.kind) {
        case Kind::Block:
        case Kind::ForLoop:
        case Kind::Loop:
        case Kind::While:
          return (x.flags & kLabel) != 0;
        case Kind::Assign:
        case Kind::Await:
        case Kind::Binary:
        case Kind::Call:
        case Kind::Cast:
        case Kind::Field:
        case Kind::Index:
        case Kind::MethodCall:
        case Kind::Try:
          e = x.left;
          break;
        case Kind::Range:
          if (x.left == kNoNode) return false;
          e = x.left;
          break;
        default:
          return false;
      }
    }
  }

  // --- Reach ---------------------------------------------------------------------------------

  // Whether the operator before the expression binds no tighter than the one it opens with.
  bool opens_weaker(std::uint32_t e, Place p) const {
    const Node& x = n_[e];
    switch (x.kind) {
      case Kind::Assign:
        return p.before <= Precedence::Assign;
      case Kind::Binary:
        return x.prec == Precedence::Assign ? p.before <= Precedence::Assign : p.before < x.prec;
      case Kind::Cast:
        return p.before < Precedence::Cast;
      case Kind::Range:
        return x.left == kNoNode || p.before < Precedence::Assign;
      default:
        return true;
    }
  }

  // Looks down the right side of the expression, for an operator of strength `prec` before it:
  // Takes when the operator after it would be taken in by its rightmost part, Lost when
  // parentheses around the whole would do no good, None when nothing there takes an operator.
  // `nested` says how an operator whose right operand runs on answers (see Nested).
  //
  // The look asks about one operand more than once (right_strength looks again at an operand
  // whose own look said None), which in a chain such as `-..-..-..x = 1` makes the time
  // exponential in its length. Once the walk has looked far more often than there are nodes,
  // which an ordinary expression never does, the answers about expressions with a right operand
  // are kept and given again. How deep the look goes is bounded by the parser's nesting limit:
  // each step down a right operand is a level of nesting there.
  Reach right_reach(std::uint32_t e, Place p, Precedence prec, Nested nested) const {
    if (n_[e].right == kNoNode || ++looks_ <= 4 * n_.size() + 256) {
      return reach(e, p, prec, nested);
    }
    return kept_reach(e, p, prec, nested);
  }

  // right_reach once its answers are kept: out of line, so that the frames of an ordinary look
  // stay small.
  [[gnu::noinline]] Reach kept_reach(std::uint32_t e, Place p, Precedence prec,
                                     Nested nested) const {
    const std::uint64_t key = reach_key(e, p, prec, nested);
    if (const auto known = reached_.find(key); known != reached_.end()) return known->second;
    const Reach r = reach(e, p, prec, nested);
    reached_.emplace(key, r);
    return r;
  }

  // The arguments of right_reach as one number.
  static_assert(static_cast<unsigned>(Precedence::Unambiguous) < 16, "a precedence fits 4 bits");
  static std::uint64_t reach_key(std::uint32_t e, Place p, Precedence prec, Nested nested) {
    std::uint64_t key = e;
    for (const Precedence q : {p.before, p.after, prec}) key = key << 4 | static_cast<unsigned>(q);
    for (const bool b :
         {p.stmt, p.stmt_start, p.arm, p.arm_start, p.condition, p.condition_end, p.optional_start,
          p.after_begins_expr, p.after_continues, p.after_opens_args, nested == Nested::Takes}) {
      key = key << 1 | static_cast<unsigned>(b);
    }
    return key;
  }

  // right_reach for the expression `e`, by its form: each form that has a right operand looks on
  // down it; the others answer as the order of the operators says.
  Reach reach(std::uint32_t e, Place p, Precedence prec, Nested nested) const {
    const Node& x = n_[e];
    const bool by_prec = prec == Precedence::Assign || prec == Precedence::Compare ? prec <= p.after
                                                                                   : prec < p.after;
    // What the order of the two operators alone says.
    const Reach ordered = by_prec || p.after == Precedence::Jump ? Reach::Takes : Reach::Lost;
    if (needs_wrap(p, x)) return ordered;
    const bool attrs = (x.flags & kOuterAttrs) != 0;
    switch (x.kind) {
      case Kind::Assign:
        if (attrs) break;
        return reach_assignment(x, p, nested);
      case Kind::Binary:
        if (attrs) break;
        return reach_operator(x, p, {.before = x.prec, .op = x.prec, .ordered = ordered}, nested);
      case Kind::RawAddr:
      case Kind::Reference:
      case Kind::Unary:
        return reach_operator(x, p, {.before = prec, .op = Precedence::Prefix, .ordered = ordered},
                              nested);
      case Kind::Range:
        if (attrs) break;
        return reach_range(x, p);
      case Kind::Break:
      case Kind::Return:
      case Kind::Yield:
        return reach_jump(x, p, prec, nested);
      case Kind::Closure:
        if ((x.flags & kDefaultOutput) == 0 && !plain_block(n_[x.right])) return Reach::Takes;
        if (nested == Nested::Takes) return Reach::Takes;
        return jump_value(x.right, right_place(p, {.op = Precedence::Jump}));
      case Kind::Let:
        return reach_let(x, p, nested);
      default:
        break;
    }
    if ((p.after == Precedence::Assign || p.after == Precedence::Range) &&
        prec == Precedence::Range) {
      return Reach::None;
    }
    if (prec == Precedence::Let && p.after < Precedence::Let) return Reach::None;
    return ordered;
  }

  // `a = b`: what follows is taken in unless nothing down `b` takes an operator.
  Reach reach_assignment(const Node& x, Place p, Nested nested) const {
    const bool closed_after = p.after == Precedence::Unambiguous;
    if (!closed_after && nested == Nested::Takes) return Reach::Takes;
    const Place right = right_place(p, {.op = Precedence::Assign});
    const Reach s = right_reach(x.right, right, Precedence::Assign, Nested::Takes);
    if (s != Reach::None) return Reach::Takes;
    return closed_after ? Reach::None : Reach::Lost;
  }

  // A binary or prefix operator `op`: looking down its right operand for the operator `before`
  // it, whose order with the operator after said `ordered`.
  struct Operator {
    Precedence before, op;
    Reach ordered;
  };
  Reach reach_operator(const Node& x, Place p, Operator o, Nested nested) const {
    const bool closed_after = p.after == Precedence::Unambiguous;
    if (!closed_after && nested == Nested::Takes) return Reach::Takes;
    if (o.op == Precedence::Compare && p.after == Precedence::Compare) return Reach::Takes;
    const Place right = right_place(p, {.op = o.op});
    const Reach s = right_reach(x.right, right, o.before,
                                o.ordered == Reach::Takes ? Nested::Takes : Nested::Look);
    if (s == Reach::Lost) return o.ordered;
    if (s == Reach::Takes) return Reach::Takes;
    // The right operand is wrapped when it binds no tighter than the operator (less tightly, for
    // a prefix operator); a compound assignment wraps none.
    const bool wrapped = o.op == Precedence::Prefix
                             ? right_strength(right, x.right) < o.op
                             : o.op != Precedence::Assign && right_strength(right, x.right) <= o.op;
    if (wrapped) return o.ordered;
    return closed_after ? Reach::None : Reach::Lost;
  }

  // `a..b`, `..b`; without an end, it takes an operator that could begin one.
  Reach reach_range(const Node& x, Place p) const {
    if (x.right == kNoNode) return p.after_begins_expr ? Reach::Takes : Reach::None;
    const bool assign_or_range = p.after == Precedence::Assign || p.after == Precedence::Range;
    const Place right = right_place(p, {.op = Precedence::Range, .optional = true});
    const Reach s = right_reach(x.right, right, Precedence::Range,
                                assign_or_range ? Nested::Look : Nested::Takes);
    if (s == Reach::Takes || (s == Reach::Lost && !assign_or_range)) return Reach::Takes;
    return right_strength(right, x.right) <= Precedence::Range ? Reach::Takes : Reach::None;
  }

  // `break`, `return` and `yield`, with a value or without.
  Reach reach_jump(const Node& x, Place p, Precedence prec, Nested nested) const {
    if (x.right == kNoNode) {
      return p.after == Precedence::Assign && prec > Precedence::Assign ? Reach::None
                                                                        : Reach::Takes;
    }
    if (nested == Nested::Takes) return Reach::Takes;
    if (x.kind != Kind::Break) {
      return jump_value(x.right, right_place(p, {.op = Precedence::Jump, .allows_struct = true}));
    }
    if ((x.flags & kLabel) == 0 && leading_label(x.right)) return Reach::Takes;
    return jump_value(
        x.right, right_place(p, {.op = Precedence::Jump, .allows_struct = true, .optional = true}));
  }

  // `let pattern = scrutinee`.
  Reach reach_let(const Node& x, Place p, Nested nested) const {
    if (nested == Nested::Takes) return Reach::Takes;
    const Place right = right_place(p, {.op = Precedence::Let});
    const bool weaker_after = p.after < Precedence::Let;
    const Reach s =
        right_reach(x.right, right, Precedence::Let, weaker_after ? Nested::Look : Nested::Takes);
    if (s != Reach::Takes && weaker_after) return Reach::Lost;
    if (s == Reach::Takes) return Reach::Takes;
    if (right_strength(right, x.right) < Precedence::Let) return Reach::Takes;
    return s == Reach::None ? Reach::Lost : Reach::Takes;
  }

  // The value of a jump or the body of a closure, which runs to the end of the expression.
  Reach jump_value(std::uint32_t e, Place p) const {
    return right_reach(e, p, Precedence::Jump, Nested::Takes) == Reach::None ? Reach::Lost
                                                                             : Reach::Takes;
  }

  std::span<const Node> n_;
  std::vector<TokenRange>& out_;
  // See print(): how deep the walk has called itself (kStacked while it uses pending_), and the
  // subexpressions still to print below that depth.
  static constexpr int kRecursion = 16;
  static constexpr int kStacked = kRecursion + 1;
  int depth_ = 0;
  std::vector<Pending> pending_;
  // See right_reach(): how many looks went down a right operand, and the answers kept.
  mutable std::size_t looks_ = 0;
  mutable std::unordered_map<std::uint64_t, Reach> reached_;
};

Place place_of(Context context) {
  Place p;
  switch (context) {
    case Context::Plain:
      break;
    case Context::Statement:
      p.stmt = true;
      break;
    case Context::MatchArm:
      p.arm = true;
      break;
    case Context::Condition:
      p.condition = true;
      p.condition_end = true;
      break;
  }
  return p;
}

}  // namespace

void find_wraps(std::span<const Node> nodes, std::uint32_t root, Context context,
                std::vector<TokenRange>& wraps) {
  Wraps w(nodes, wraps);
  w.print(root, place_of(context));
}

}  // namespace rust::parens
