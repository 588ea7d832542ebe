/* Writes the sample workbooks that ship beside the program (see make-samples.sh). */
#include <stdio.h>
#include <xlsxwriter.h>

/* Customers.xlsx: a bold header row, then five rows with numeric ids in column A. */
static void customers(const char* path)
{
    lxw_workbook* book = workbook_new(path);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Customers");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    const char* header[] = {"Id", "Name", "City", "Email", "Phone"};
    const char* rows[][5] = {
        {"1001", "Alice Martin", "Springfield", "alice@example.com", "555-0100"},
        {"1002", "Bob O'Neill", "Riverton", "bob.oneill@example.com", "555-0101"},
        {"1003", "Chloé Durand", "Lakeside", "chloe@example.com", "555-0102"},
        {"1004", "Dmitri Volkov", "Hill Valley", "", "555-0103"},
        {"1005", "Eve \"The Builder\" Park", "Fairview", "eve@example.com", "555-0104"},
    };
    for (int c = 0; c < 5; ++c)
        worksheet_write_string(sheet, 0, c, header[c], bold);
    for (int r = 0; r < 5; ++r) {
        /* Ids come from the row index (1001, 1002, ...) and are written as numbers; rows supplies
           columns B to E only. */
        worksheet_write_number(sheet, r + 1, 0, 1001 + r, NULL);
        for (int c = 1; c < 5; ++c) {
            /* Empty strings write no cell, so the fourth row's Email cell is left blank. */
            if (rows[r][c][0] != '\0')
                worksheet_write_string(sheet, r + 1, c, rows[r][c], NULL);
        }
    }
    /* workbook_close writes the file and frees the book with its sheets and formats. */
    workbook_close(book);
}

/* Orders.xlsx: one header row and five orders whose cells use date, money, currency, percent,
   zero-padded and time formats. */
static void orders(const char* path)
{
    lxw_workbook* book = workbook_new(path);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Orders 2024");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* usDate = workbook_add_format(book);
    format_set_num_format_index(usDate, 14); /* m/d/yyyy */
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_format* currency = workbook_add_format(book);
    format_set_num_format(currency, "$#,##0.00;[Red]-$#,##0.00");
    lxw_format* percent = workbook_add_format(book);
    format_set_num_format_index(percent, 10); /* 0.00% */
    lxw_format* wholePercent = workbook_add_format(book);
    format_set_num_format_index(wholePercent, 9); /* 0% */
    lxw_format* code = workbook_add_format(book);
    /* Pads to five digits, so 501 shows as 00501 and 2134 as 02134. */
    format_set_num_format(code, "00000");
    lxw_format* time = workbook_add_format(book);
    format_set_num_format(time, "h:mm AM/PM");

    const char* header[] = {"Order", "Ordered", "Shipped", "Customer", "Unit price", "Quantity", "Total",
                            "Discount", "Tax", "Zip", "Pickup"};
    for (int c = 0; c < 11; ++c)
        worksheet_write_string(sheet, 0, c, header[c], NULL);
    const double unit[] = {19.99, 5.5, 1234.5, 0.1, 99};
    const int quantity[] = {3, 12, 1, 1000, 2};
    const double discount[] = {0, 0.05, 0.125, 0.2, 0.333};
    const int zip[] = {2134, 90210, 501, 10001, 60601};
    for (int r = 0; r < 5; ++r) {
        const int row = r + 1;
        worksheet_write_number(sheet, row, 0, 5001 + r, NULL);
        /* Serial day numbers advance 17 per row (45292, 45309, ...); Shipped is three days after
           Ordered and uses the m/d/yyyy format. */
        worksheet_write_number(sheet, row, 1, 45292 + 17 * r, date);   /* from 2024-01-01 */
        worksheet_write_number(sheet, row, 2, 45295 + 17 * r, usDate);
        worksheet_write_number(sheet, row, 3, 1001 + r, NULL);
        worksheet_write_number(sheet, row, 4, unit[r], money);
        worksheet_write_number(sheet, row, 5, quantity[r], NULL);
        char formula[64];
        /* Cell references are one-based while row is zero-based: row 1 gives =E2*F2*(1-H2). */
        snprintf(formula, sizeof formula, "=E%d*F%d*(1-H%d)", row + 1, row + 1, row + 1);
        /* The computed value is stored as the formula's cached result: for r = 0, 19.99 * 3 * (1 -
           0) = 59.97. */
        worksheet_write_formula_num(sheet, row, 6, formula, currency, unit[r] * quantity[r] * (1 - discount[r]));
        worksheet_write_number(sheet, row, 7, discount[r], percent);
        worksheet_write_number(sheet, row, 8, 0.08, wholePercent);
        worksheet_write_number(sheet, row, 9, zip[r], code);
        /* Times are fractions of a day: 0.375 is 9:00 AM and each row adds an hour, up to 1:00 PM. */
        worksheet_write_number(sheet, row, 10, 0.375 + r / 24.0, time);
    }
    workbook_close(book);
}

/* Several sheets.xlsx: Products, an Empty sheet with no cells, a table starting at C3 and a hidden
   sheet, with Products active. */
static void severalSheets(const char* path)
{
    lxw_workbook* book = workbook_new(path);
    lxw_worksheet* products = workbook_add_worksheet(book, "Products");
    const char* names[] = {"Widget", "Gadget", "Gizmo"};
    worksheet_write_string(products, 0, 0, "Product", NULL);
    worksheet_write_string(products, 0, 1, "Stock", NULL);
    worksheet_write_string(products, 0, 2, "Active", NULL);
    for (int r = 0; r < 3; ++r) {
        worksheet_write_string(products, r + 1, 0, names[r], NULL);
        worksheet_write_number(products, r + 1, 1, 10 * (r + 1), NULL);
        /* Stock is 10, 20, 30; Active is TRUE except for the second product. */
        worksheet_write_boolean(products, r + 1, 2, r != 1, NULL);
    }
    workbook_add_worksheet(book, "Empty");
    lxw_worksheet* offset = workbook_add_worksheet(book, "Starts at C3");
    /* Zero-based row 2, column 2 is C3, so the used range begins there. */
    worksheet_write_string(offset, 2, 2, "Region", NULL);
    worksheet_write_string(offset, 2, 3, "Sales", NULL);
    worksheet_write_string(offset, 3, 2, "North", NULL);
    worksheet_write_number(offset, 3, 3, 1500, NULL);
    worksheet_write_string(offset, 4, 2, "South", NULL);
    worksheet_write_number(offset, 4, 3, 980.5, NULL);
    lxw_worksheet* hidden = workbook_add_worksheet(book, "Hidden notes");
    worksheet_write_string(hidden, 0, 0, "Note", NULL);
    worksheet_write_string(hidden, 0, 1, "Author", NULL);
    worksheet_write_string(hidden, 1, 0, "Prices reviewed", NULL);
    worksheet_write_string(hidden, 1, 1, "QA", NULL);
    /* The sheet stays in the workbook but hidden. */
    worksheet_hide(hidden);
    worksheet_activate(products);
    workbook_close(book);
}

/* Block example.xlsx: a table at B4:E8 framed by a title and note above and a footer below,
   matching the hint in A1. */
static void blockExample(const char* path)
{
    lxw_workbook* book = workbook_new(path);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Report");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    worksheet_write_string(sheet, 0, 0, "Quarterly report (convert only the table: highlight B4:E8)", bold);
    worksheet_write_string(sheet, 1, 0, "Figures in thousands", NULL);
    const char* header[] = {"Quarter", "Revenue", "Cost", "Margin"};
    /* Header in zero-based row 3, columns 1 to 4, which is B4:E4; data rows 4 to 7 fill B5:E8. */
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(sheet, 3, 1 + c, header[c], bold);
    lxw_format* percent = workbook_add_format(book);
    format_set_num_format_index(percent, 10);
    const double revenue[] = {120.5, 135.25, 128, 150.75};
    const double cost[] = {80, 90.5, 85.25, 95};
    for (int r = 0; r < 4; ++r) {
        char quarter[8];
        snprintf(quarter, sizeof quarter, "Q%d", r + 1);
        worksheet_write_string(sheet, 4 + r, 1, quarter, NULL);
        worksheet_write_number(sheet, 4 + r, 2, revenue[r], NULL);
        worksheet_write_number(sheet, 4 + r, 3, cost[r], NULL);
        /* Margin is a fraction shown as a percentage: Q1 gives (120.5 - 80) / 120.5 ≈ 0.3361,
           shown 33.61%. */
        worksheet_write_number(sheet, 4 + r, 4, (revenue[r] - cost[r]) / revenue[r], percent);
    }
    /* Row 10 is A11, two rows below the table, outside B4:E8. */
    worksheet_write_string(sheet, 10, 0, "Prepared by the finance team", NULL);
    workbook_close(book);
}

/* Takes one folder and writes the four sample workbooks into it; a wrong argument count exits with
   2. */
int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_samples FOLDER\n");
        return 2;
    }
    char path[4096];
    /* One buffer is reused for each path; snprintf truncates anything past 4095 characters. */
    snprintf(path, sizeof path, "%s/Customers.xlsx", argv[1]);
    customers(path);
    snprintf(path, sizeof path, "%s/Orders.xlsx", argv[1]);
    orders(path);
    snprintf(path, sizeof path, "%s/Several sheets.xlsx", argv[1]);
    severalSheets(path);
    snprintf(path, sizeof path, "%s/Block example.xlsx", argv[1]);
    blockExample(path);
    return 0;
}
