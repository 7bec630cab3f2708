#pragma once
// Operation 120: one sheet of a workbook written in one transaction (the client's 数据导入).

namespace fleet::ops {

void RegisterImportOperations();

} // namespace fleet::ops
