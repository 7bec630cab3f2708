#pragma once
// The generic statement operations of SetData: 5 (run a statement), 6 (count
// the rows of a select), 102 (no effect), 110 (count the rows of a table text),
// 200 (select with parameters, first row as a list) and 201 (statement with
// parameters).

namespace fleet::ops {

void RegisterStatementOperations();

} // namespace fleet::ops
