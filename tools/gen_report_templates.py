#!/usr/bin/env python3
"""Generate the report templates packaging/report/*.html of the client.

A template is an HTML page rendered by the client's report printer: the elements with the
ids "Company", "PrintRange" and "ZDR" receive the organisation, the period and the maker;
the element with the id "Detail" is repeated once per data row; bracket expressions such as
["车牌号"], [Sum("金额","0.00")], [Count], [Line] and [Date] are evaluated by the client.
The layouts whose columns follow the query ("报表1" ... "报表11", "油卡使用汇总") carry the
column slots "ETitleN", "EDataN" and "ESumN" instead of fixed columns.

The files are committed; users may change their copies in the client's "编辑设计".

Usage: gen_report_templates.py [--output DIR]
"""

import argparse
import html
import os

DEFAULT_OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging",
                              "report")

YUAN = "￥0.00"
DEC = "0.00"
INT = "0"

# Title -> (heading, columns, {column: sum format}). Columns are the list screens' result
# aliases in their order.
LISTS = {
    "往来单位": ("往来单位清单",
             ["编号", "单位名称", "单位类别", "助记码", "联系人", "手机", "电话", "传真", "邮箱",
              "网址", "地址", "备注"], {}),
    "维修项目": ("维修项目清单", ["维修项目", "助记码", "单位", "材料费", "工时费", "备注"], {}),
    "车辆附件": ("车辆附件清单",
             ["编号", "车牌号", "附件类别", "附件名称", "上传人", "上传日期", "说明"], {}),
    "车辆保险": ("车辆保险清单",
             ["编号", "车牌号", "保单号", "保险单位", "联系人", "联系电话", "起始日期", "终止日期",
              "投保人", "交强险", "商业险", "车船税", "合计金额", "经办人", "经办日期", "备注",
              "保单类别", "单位", "部门"],
             {"交强险": DEC, "商业险": DEC, "车船税": DEC, "合计金额": DEC}),
    "职员档案": ("职员档案清单",
             ["编号", "系统用户", "职员工号", "职员姓名", "助记码", "单位", "部门", "性别", "籍贯",
              "证件类型", "证件号码", "入职日期", "出生日期", "联系电话", "联系手机", "联系地址",
              "邮编", "备注", "状态"], {}),
    # As the vehicle list: the columns an office prints of its drivers, on one landscape page
    # width with names whole; addresses, résumés and the rest are in the exports.
    "驾驶员档案": ("驾驶员档案清单",
              ["编号", "驾驶员", "性别", "状态", "单位", "部门", "驾照类别", "首次领证日期",
               "驾驶证到期日期", "从业证号", "从业证到期日期", "手机"], {}),
    "驾照年检": ("驾照年检清单",
             ["编号", "单位", "部门", "驾驶员", "年检日期", "下次年检日期", "年检单位", "备注"], {}),
    # The columns an office prints of its fleet, readable on one landscape page width; the
    # other vehicle data are on the vehicle card and in the exports.
    "车辆档案": ("车辆档案清单",
             ["编号", "车牌号", "档案编号", "状态", "单位", "部门", "驾驶员", "车辆类型", "品牌型号",
              "车辆颜色", "燃料类型", "核定载客数", "购买日期", "登记日期"], {}),
    "车辆事故": ("车辆事故清单",
             ["编号", "车牌号", "单位", "部门", "驾驶员", "事故日期", "现场交警", "损失金额", "理赔金额",
              "损坏程度", "对方车牌", "对方姓名", "对方电话", "对方车型", "对方单位", "对方损坏程度",
              "事故描述", "人员损伤", "事故认定", "事故地点", "备注"],
             {"损失金额": DEC, "理赔金额": DEC}),
    "车辆维修": ("车辆维修清单",
             ["编号", "车牌号", "单位", "部门", "状态", "送修日期", "送修里程", "维修费用", "材料费用",
              "结算金额", "预计取车日期", "取车日期", "接车人", "送修人", "送修人电话", "维修单位",
              "取车人", "故障描述", "备注"],
             {"维修费用": DEC, "材料费用": DEC, "结算金额": DEC}),
    "二维管理": ("车辆二级维护清单",
             ["编号", "车牌号", "归属部门", "维护金额", "评定等级", "维护日期", "下次维护日期",
              "维护描述", "单位名称", "经办日期", "经办人", "备注"], {"维护金额": DEC}),
    "车辆保养": ("车辆保养清单",
             ["编号", "车牌号", "单位", "部门", "保养日期", "保养里程", "保养金额", "保养项目",
              "保养单位", "经办人", "备注"], {"保养金额": DEC}),
    "车辆违章": ("车辆违章清单",
             ["编号", "违章日期", "车牌号", "单位", "部门", "驾驶员", "扣分", "罚款金额", "违章项目",
              "执行单位", "违章地址", "备注"], {"扣分": INT, "罚款金额": DEC}),
    "车辆加油": ("车辆加油清单",
             ["编号", "车牌号", "单位", "部门", "加油起始日期", "加油截止日期", "经办日期", "燃料类型",
              "加油数量", "油料单价", "加油金额", "加油里程", "上次加油里程", "本次行程", "百公里耗油",
              "油卡号", "扣油卡金额", "油卡余额", "加油单位", "经办人", "备注"],
             {"加油数量": DEC, "本次行程": DEC, "加油金额": YUAN, "扣油卡金额": YUAN}),
    "车辆规费": ("车辆规费清单",
             ["编号", "车牌号", "单位", "部门", "缴费日期", "金额", "费用名称", "交费方式",
              "下次交费日期", "经办人", "收费单位", "备注"], {"金额": YUAN}),
    "车辆物资": ("车辆物资清单",
             ["编号", "车牌号", "单位", "部门", "购置日期", "资产名称", "规格型号", "计量单位", "数量",
              "单价", "金额", "经办人", "备注"], {"金额": YUAN}),
    "油卡资料": ("油卡资料清单",
             ["编号", "车牌号", "卡号", "状态", "单位", "油卡余额", "工本费", "押金", "初始金额",
              "累计充值", "经办日期", "经办人", "备注"],
             {"油卡余额": YUAN, "工本费": YUAN, "押金": YUAN, "初始金额": YUAN, "累计充值": YUAN}),
    "油卡充值": ("油卡充值清单",
             ["编号", "充值日期", "车牌号", "油卡号", "充值金额", "充值地点", "经办人", "备注"],
             {"充值金额": YUAN}),
    "到期提醒": ("到期提醒清单", ["提醒类别", "单位", "部门", "提醒项目", "到期", "说明"], {}),
    "车辆证照": ("车辆证照清单",
             ["编号", "单位", "部门", "车牌号", "证照类型", "证照名称", "证照号码", "证照费用", "生效日期",
              "下次检验日期", "车辆类型", "品牌型号", "车辆颜色", "发证单位", "经办人", "经办日期",
              "备注"], {"证照费用": DEC}),
    "司机规费": ("司机规费清单",
             ["编号", "驾驶员", "单位", "部门", "经办日期", "金额", "费用名称", "交费方式",
              "下次交费日期", "经办人", "备注"], {"金额": YUAN}),
    "出车记录": ("出车记录清单",
             ["编号", "用车时间", "收车时间", "车牌号", "驾驶员", "驾驶员电话", "用车人", "用车人电话",
              "用车单位", "用车部门", "同行领导", "同行人数", "出发地点", "途经地点", "目的地",
              "用车原因", "派车人", "审批人", "收车人", "出车油表数", "收车油表数", "出车里程数",
              "收车里程数", "行驶里程", "支出费用", "收入费用", "备注"],
             {"行驶里程": DEC, "支出费用": DEC, "收入费用": DEC}),
    "用车申请": ("用车申请清单",
             ["编号", "状态", "流程名称", "当前步骤", "申请单位", "申请人", "申请日期", "预计用车开始时间",
              "预计用车结束时间", "送达目的地", "人数", "联系电话", "用车事由"], {}),
    # Reports with fixed columns.
    "车辆出车报表": ("车辆出车报表",
               ["车牌号", "单位", "出车次数", "实际行程", "运营金额", "司机提成", "燃油费用", "路桥费用",
                "其它费用", "实际收入"],
               {"出车次数": INT, "实际行程": DEC, "运营金额": YUAN, "司机提成": YUAN,
                "燃油费用": YUAN, "路桥费用": YUAN, "其它费用": YUAN, "实际收入": YUAN}),
    "车辆加油报表": ("车辆加油报表",
               ["车牌号", "单位", "车辆类型", "品牌型号", "加油次数", "百公里耗油定额", "百公里耗油",
                "定额加油量", "实际加油量", "加油量差额", "车辆行程", "加油平均价", "加油金额"],
               {"加油次数": INT, "定额加油量": DEC, "实际加油量": DEC, "加油量差额": DEC,
                "车辆行程": DEC, "加油金额": DEC}),
    "车辆维修报表": ("车辆维修报表",
               ["车牌号", "单位", "车辆类型", "品牌型号", "维修次数", "百公里维修费用", "车辆行程",
                "工时费用", "材料费用", "结算费用"],
               {"维修次数": INT, "车辆行程": DEC, "工时费用": DEC, "材料费用": DEC, "结算费用": DEC}),
    "违章统计报表": ("违章统计报表", ["驾驶员", "单位", "违章次数", "扣分", "罚款金额"],
               {"违章次数": INT, "扣分": DEC, "罚款金额": YUAN}),
    "部门出车报表": ("部门出车报表",
               ["单位", "出车次数", "实际行程", "运营金额", "司机提成", "燃油费用", "路桥费用", "其它费用",
                "实际收入"],
               {"出车次数": INT, "实际行程": DEC, "运营金额": YUAN, "司机提成": YUAN,
                "燃油费用": YUAN, "路桥费用": YUAN, "其它费用": YUAN, "实际收入": YUAN}),
    "司机出车报表": ("司机出车报表", ["驾驶员", "部门名称", "出车次数", "里程数", "出车工时"],
               {"出车次数": INT, "里程数": DEC, "出车工时": DEC}),
    "车辆维修明细": ("车辆维修明细表",
               ["送修日期", "车牌号", "单位", "部门", "送修人", "送修人电话", "维修项目", "材料费", "工时费",
                "小计", "摘要"], {"材料费": DEC, "工时费": DEC, "小计": DEC}),
    # A card's movements with the balance after each (prQYKCZ_Sel).
    "油卡使用记录": ("油卡使用记录",
                ["日期", "类别", "车牌号", "油卡号", "发生额度", "油卡余额", "加油数量", "经办人", "地点",
                 "备注"], {"发生额度": DEC, "加油数量": DEC}),
    # The text-message log (prQSendSm_Sel).
    "短信发送报表": ("短信发送报表", ["编号", "日期", "接收人", "手机号", "短信内容", "说明"], {}),
    # The audit log (prTAudit_Sel).
    "审计日志": ("审计日志", ["编号", "时间", "用户", "登录名", "地址", "操作", "内容", "结果"], {}),
}

# Layouts whose columns follow the query: the highest numbered layout of the report screens
# is "报表11"; "油卡使用汇总" has as many slots as a month has days and a few more.
NUMBERED_REPORTS = 11
CARD_SUMMARY_SLOTS = 40


def esc(text):
    return html.escape(text, quote=True)


def page_for(columns):
    """Paper orientation and body font size for a table of that many columns."""
    if columns <= 7:
        return "A4 portrait", 10
    if columns <= 12:
        return "A4 landscape", 9.5
    if columns <= 17:
        return "A4 landscape", 8.5
    if columns <= 22:
        return "A4 landscape", 7.5
    return "A4 landscape", 6.5


# Latin text needs a Latin font first: with a CJK font first, Qt writes digits and letters
# into the PDF without their text mapping, so they cannot be searched or copied.
STYLE = """\
body {{ font-family: "DejaVu Serif", "Times New Roman", "Noto Serif CJK SC", "SimSun", serif; font-size: {size}pt; }}
p.company {{ text-align: center; font-size: {company}pt; font-weight: bold; margin: 0; }}
h1 {{ text-align: center; font-size: {heading}pt; font-weight: bold; margin-top: 4pt; margin-bottom: 6pt; }}
table.head td, table.foot td {{ padding: 1px 2px; }}
table.list {{ border-collapse: collapse; border-color: #000000; }}
table.list th {{ background-color: #e6e6e6; font-weight: bold; text-align: center; border: 1px solid #000000; padding: 2px 3px; }}
table.list td {{ border: 1px solid #000000; padding: 2px 3px; }}
table.list td.nw {{ white-space: nowrap; }}
table.list tr.total td {{ font-weight: bold; }}
table.form {{ border-collapse: collapse; border-color: #000000; }}
table.form td {{ border: 1px solid #000000; padding: 5px 6px; }}
table.form td.label {{ background-color: #f0f0f0; font-weight: bold; white-space: nowrap; }}
"""


def head(title, page, size, company=16, heading=14):
    return (f"<!DOCTYPE html>\n"
            f"<!-- 本模板由 tools/gen_report_templates.py 生成，可在客户端的“编辑设计”中修改。 -->\n"
            f"<html>\n<head>\n<meta charset=\"utf-8\">\n"
            f"<meta name=\"page\" content=\"{page}\">\n"
            f"<title>{esc(title)}</title>\n<style>\n"
            + STYLE.format(size=size, company=company, heading=heading)
            + "</style>\n</head>\n<body>\n")


def heading_block(heading, range_row=True):
    out = "<p class=\"company\" id=\"Company\"></p>\n"
    out += f"<h1>{esc(heading)}</h1>\n"
    if range_row:
        out += ("<table class=\"head\" width=\"100%\" cellspacing=\"0\"><tr>\n"
                "<td id=\"PrintRange\"></td>\n"
                "<td align=\"right\">打印日期：[Date]</td>\n"
                "</tr></table>\n")
    return out


def foot_block():
    return ("<table class=\"foot\" width=\"100%\" cellspacing=\"0\"><tr>\n"
            "<td>共 [Count] 条记录</td>\n"
            "<td align=\"center\">审核：</td>\n"
            "<td align=\"right\">制单人：<span id=\"ZDR\"></span></td>\n"
            "</tr></table>\n"
            "</body>\n</html>\n")


def unbroken(column):
    """Plates, dates, codes and numbers read as one piece: their cells never wrap (hyphens,
    dots and Chinese characters would otherwise let a narrow cell break them)."""
    return (column in ("编号", "车牌号", "对方车牌", "到期")
            or column.endswith(("日期", "时间", "号", "号码", "电话", "手机")))


# The reports print the chart of their screen between the table and the signatures.
CHARTED = {"车辆出车报表", "车辆加油报表", "车辆维修报表", "违章统计报表", "部门出车报表", "司机出车报表",
           "车辆维修明细", "油卡使用记录"}
CHART = "<p align=\"center\"><img id=\"Chart\" src=\"\"></p>\n"


def list_template(title, heading, columns, sums):
    page, size = page_for(len(columns))
    out = head(title, page, size)
    out += heading_block(heading)
    out += ("<table class=\"list\" width=\"100%\" border=\"1\" cellspacing=\"0\" "
            "cellpadding=\"2\">\n<thead>\n<tr>")
    out += "".join(f"<th>{esc(c)}</th>" for c in columns)
    out += "</tr>\n</thead>\n<tr id=\"Detail\">"
    for c in columns:
        align = " align=\"right\"" if c in sums else ""
        cls = " class=\"nw\"" if unbroken(c) else ""
        out += f"<td{cls}{align}>[\"{esc(c)}\"]</td>"
    out += "</tr>\n"
    if sums:
        # The total row: "合计" over the columns before the first sum, then the sums.
        first = next(i for i, c in enumerate(columns) if c in sums)
        out += "<tr class=\"total\">"
        if first > 0:
            span = f" colspan=\"{first}\"" if first > 1 else ""
            out += f"<td{span}>合计</td>"
        for c in columns[first:]:
            if c in sums:
                out += f"<td align=\"right\">[Sum(\"{esc(c)}\",\"{sums[c]}\")]</td>"
            else:
                out += "<td></td>"
        out += "</tr>\n"
    out += "</table>\n"
    if title in CHARTED:
        out += CHART
    out += foot_block()
    return out


def slot_template(title, heading_html, slots, size=None):
    page, fitted = page_for(slots)
    size = size or fitted
    out = head(title, page, size)
    out += "<p class=\"company\" id=\"Company\"></p>\n" + heading_html
    out += ("<table class=\"head\" width=\"100%\" cellspacing=\"0\"><tr>\n"
            "<td id=\"PrintRange\"></td>\n"
            "<td align=\"right\">打印日期：[Date]</td>\n"
            "</tr></table>\n")
    out += ("<table class=\"list\" width=\"100%\" border=\"1\" cellspacing=\"0\" "
            "cellpadding=\"2\">\n<thead>\n<tr>")
    out += "".join(f"<th id=\"ETitle{i}\"></th>" for i in range(slots))
    out += "</tr>\n</thead>\n<tr id=\"Detail\">"
    out += "".join(f"<td id=\"EData{i}\"></td>" for i in range(slots))
    out += "</tr>\n<tr class=\"total\">"
    out += "".join(f"<td align=\"right\" id=\"ESum{i}\"></td>" for i in range(slots))
    out += "</tr>\n</table>\n"
    out += CHART
    out += foot_block()
    return out


def form_rows(rows):
    """Rows of a label/value form: each row a list of (label, field, span) cells."""
    out = ""
    for row in rows:
        out += "<tr>"
        for label, field, span, *fmt in row:
            out += f"<td class=\"label\" width=\"13%\">{esc(label)}</td>"
            colspan = f" colspan=\"{span}\"" if span > 1 else ""
            width = "" if span > 1 else " width=\"37%\""
            value = f"[\"{esc(field)}\",\"{fmt[0]}\"]" if fmt else f"[\"{esc(field)}\"]"
            out += f"<td{colspan}{width}>{value}</td>"
        out += "</tr>\n"
    return out


def pair(a, b):
    return [(a, a, 1), (b, b, 1)]


def whole(a):
    return [(a, a, 3)]


def dispatch_order():
    out = head("车辆出车单", "A4 portrait", 10.5, company=16, heading=16)
    out += "<p class=\"company\" id=\"Company\"></p>\n<h1>车辆出车单</h1>\n"
    out += ("<table class=\"head\" width=\"100%\" cellspacing=\"0\"><tr>\n"
            "<td>单号：[\"编号\"]</td>\n<td align=\"right\">打印日期：[Date]</td>\n"
            "</tr></table>\n")
    out += ("<table class=\"form\" width=\"100%\" border=\"1\" cellspacing=\"0\" "
            "cellpadding=\"5\">\n")
    out += "<tr><td colspan=\"4\" align=\"center\"><b>用车人申请单</b></td></tr>\n"
    out += form_rows([pair("用车人", "用车人电话"), pair("用车单位", "用车部门"),
                      pair("同行领导", "同行人数"), pair("用车时间", "预计返回时间"),
                      pair("出发地点", "途经地点"), whole("目的地"), whole("用车原因")])
    out += "<tr><td colspan=\"4\" align=\"center\"><b>用车派车单</b></td></tr>\n"
    out += form_rows([pair("车牌号", "驾驶员"), pair("驾驶员电话", "派车人"),
                      pair("审批人", "收车人")])
    out += "<tr><td colspan=\"4\" align=\"center\"><b>司机报告</b></td></tr>\n"
    out += form_rows([pair("出车里程数", "收车里程数"), pair("出车油表数", "收车油表数"),
                      pair("行驶里程", "收车时间"), pair("支出费用", "收入费用"), whole("备注")])
    out += "</table>\n"
    out += ("<p></p>\n<table class=\"foot\" width=\"100%\" cellspacing=\"0\"><tr>\n"
            "<td>派车人签字：</td>\n<td>驾驶员签字：</td>\n<td>用车人签字：</td>\n"
            "<td align=\"right\" id=\"ZDR\"></td>\n"
            "</tr></table>\n</body>\n</html>\n")
    return out


def repair_order():
    items = ["维修项目", "材料数量", "材料单价", "材料费", "工时费", "合计", "摘要"]
    money = {"材料费", "工时费", "合计"}
    out = head("车辆维修单", "A4 portrait", 10, company=16, heading=16)
    out += "<p class=\"company\" id=\"Company\"></p>\n<h1>车辆维修单</h1>\n"
    out += ("<table class=\"head\" width=\"100%\" cellspacing=\"0\"><tr>\n"
            "<td>单号：[\"编号\"]</td>\n<td align=\"right\">打印日期：[Date]</td>\n"
            "</tr></table>\n")
    out += ("<table class=\"form\" width=\"100%\" border=\"1\" cellspacing=\"0\" "
            "cellpadding=\"5\">\n")
    out += form_rows([pair("车牌号", "单位"), pair("部门", "维修单位"), pair("送修日期", "送修里程"),
                      pair("送修人", "送修人电话"), pair("接车人", "预计取车日期"),
                      pair("取车日期", "取车人"), whole("故障描述")])
    out += "</table>\n<p></p>\n"
    out += ("<table class=\"list\" width=\"100%\" border=\"1\" cellspacing=\"0\" "
            "cellpadding=\"3\">\n<thead>\n<tr><th>序号</th>")
    out += "".join(f"<th>{esc(c)}</th>" for c in items)
    out += "</tr>\n</thead>\n<tr id=\"Detail\"><td align=\"center\">[Line]</td>"
    for c in items:
        if c in money or c == "材料单价":
            out += f"<td align=\"right\">[\"{esc(c)}\",\"0.00\"]</td>"
        elif c == "材料数量":
            out += f"<td align=\"right\">[\"{esc(c)}\"]</td>"
        else:
            out += f"<td>[\"{esc(c)}\"]</td>"
    out += "</tr>\n<tr class=\"total\"><td colspan=\"4\">合计</td>"
    for c in items[3:]:
        out += (f"<td align=\"right\">[Sum(\"{esc(c)}\",\"0.00\")]</td>" if c in money
                else "<td></td>")
    out += "</tr>\n</table>\n<p></p>\n"
    out += ("<table class=\"form\" width=\"100%\" border=\"1\" cellspacing=\"0\" "
            "cellpadding=\"5\">\n")
    out += form_rows([[("工时费用", "维修费用", 1, DEC), ("材料费用", "材料费用", 1, DEC)],
                      [("其它费用", "其它费用", 1, DEC), ("结算金额", "结算金额", 1, DEC)],
                      whole("备注")])
    out += "</table>\n"
    out += ("<p></p>\n<table class=\"foot\" width=\"100%\" cellspacing=\"0\"><tr>\n"
            "<td>送修人签字：</td>\n<td>接车人签字：</td>\n<td>取车人签字：</td>\n"
            "<td align=\"right\" id=\"ZDR\"></td>\n"
            "</tr></table>\n</body>\n</html>\n")
    return out


def vehicle_card():
    out = head("车辆资料", "A4 portrait", 10, company=16, heading=16)
    out += "<p class=\"company\" id=\"Company\"></p>\n<h1>车辆资料卡</h1>\n"
    out += ("<table class=\"head\" width=\"100%\" cellspacing=\"0\"><tr>\n"
            "<td>档案编号：[\"档案编号\"]</td>\n<td align=\"right\">打印日期：[Date]</td>\n"
            "</tr></table>\n")
    out += ("<table class=\"form\" width=\"100%\" border=\"1\" cellspacing=\"0\" "
            "cellpadding=\"5\">\n")
    # The picture beside the first rows.
    first = [("车牌号", "状态"), ("单位", "部门"), ("驾驶员", "车辆类型"), ("品牌型号", "车辆颜色"),
             ("燃料类型", "加油卡号")]
    for n, (a, b) in enumerate(first):
        out += (f"<tr><td class=\"label\" width=\"12%\">{esc(a)}</td><td width=\"22%\">[\"{esc(a)}\"]</td>"
                f"<td class=\"label\" width=\"12%\">{esc(b)}</td><td width=\"22%\">[\"{esc(b)}\"]</td>")
        if n == 0:
            out += (f"<td rowspan=\"{len(first)}\" align=\"center\" width=\"32%\">"
                    "<img id=\"PictureCar\" src=\"\" width=\"220\" height=\"165\"></td>")
        out += "</tr>\n"
    rest = [("购买日期", "登记日期"), ("购买价格", "购买时里程"), ("所有人", "销售单位"),
            ("发动机号", "车架号"), ("外廓尺寸", "车辆排量"), ("总质量", "核定载质量"),
            ("核定载客数", "停放车位"), ("当前加油里程", "当前出车里程"),
            ("当前油表读数", "保养间隔里程"), ("百公里耗油定额", None)]
    for a, b in rest:
        out += f"<tr><td class=\"label\">{esc(a)}</td><td>[\"{esc(a)}\"]</td>"
        if b:
            out += (f"<td class=\"label\">{esc(b)}</td>"
                    f"<td colspan=\"2\">[\"{esc(b)}\"]</td>")
        else:
            out += "<td class=\"label\"></td><td colspan=\"2\"></td>"
        out += "</tr>\n"
    out += "<tr><td class=\"label\">备注</td><td colspan=\"4\">[\"备注\"]</td></tr>\n"
    out += "</table>\n"
    out += ("<p></p>\n<table class=\"foot\" width=\"100%\" cellspacing=\"0\"><tr>\n"
            "<td>审核：</td>\n<td align=\"right\" id=\"ZDR\"></td>\n"
            "</tr></table>\n</body>\n</html>\n")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    args = parser.parse_args()
    os.makedirs(args.output, exist_ok=True)
    files = {}
    for title, (heading, columns, sums) in LISTS.items():
        files[title] = list_template(title, heading, columns, sums)
    for n in range(1, NUMBERED_REPORTS + 1):
        files[f"报表{n}"] = slot_template(f"报表{n}", "<h1>统计报表</h1>\n", n)
    # Spare slots are dropped when printed, so the font suits the usual dozen columns.
    files["油卡使用汇总"] = slot_template("油卡使用汇总", "<h1>油卡使用汇总表</h1>\n",
                                    CARD_SUMMARY_SLOTS, size=8.5)
    files["车辆出车单"] = dispatch_order()
    files["车辆维修单"] = repair_order()
    files["车辆资料"] = vehicle_card()
    for name, text in sorted(files.items()):
        with open(os.path.join(args.output, name + ".html"), "w", encoding="utf-8",
                  newline="\n") as f:
            f.write(text)
    print(f"{len(files)} templates written to {os.path.normpath(args.output)}")


if __name__ == "__main__":
    main()
