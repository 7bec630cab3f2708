#!/usr/bin/env python3
"""Writes tests/import/fixtures/vehicles.xls, the Excel 97-2003 workbook the import tests
read (package python3-xlwt): a vehicle sheet with a date cell, a text date, numbers and
Chinese texts, an empty row, and a second, empty sheet."""
import datetime
import os
import xlwt

out = os.path.join(os.path.dirname(__file__), '..', 'tests', 'import', 'fixtures', 'vehicles.xls')
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('车辆')
date = xlwt.easyxf(num_format_str='YYYY-MM-DD')
headers = ['车牌号', '单位', '购买日期', '登记日期', '购买价格', '核定载客数', '备注']
for c, h in enumerate(headers):
    sheet.write(0, c, h)
rows = [
    ['京A12345', '第一车队', datetime.date(2021, 3, 15), '2008.5.1', 215000.5, 5, "O'Brien 的车"],
    ['京B00001', '第二车队', datetime.date(2019, 12, 31), '', 98000, 7, ''],
]
for r, row in enumerate(rows, start=1):
    for c, v in enumerate(row):
        if isinstance(v, datetime.date):
            sheet.write(r, c, v, date)
        else:
            sheet.write(r, c, v)
sheet.write(4, 0, '沪C54321')  # after an empty row 3
book.add_sheet('Sheet2')
book.save(out)
