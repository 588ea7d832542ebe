/* Writes the .xlsx sources of the .xls fixtures in this folder; make_fixtures.sh compiles
 * it, runs it and converts each source with LibreOffice. The expected texts in the tests
 * were written by hand from what this program puts in each cell. */
#include <stdio.h>
#include <string.h>
#include <xlsxwriter.h>

static lxw_format* numberFormat(lxw_workbook* book, const char* code)
{
    lxw_format* format = workbook_add_format(book);
    format_set_num_format(format, code);
    return format;
}

/* types.xlsx: sheet "Values" (numbers in several formats, dates, booleans, errors and
 * formulas), a hidden sheet, "Offset" (the active tab: cells from C5, a styled blank at
 * F9) and "Long" (a shared-string table far larger than one record). */
static int writeTypes(const char* path)
{
    lxw_workbook* book = workbook_new(path);
    lxw_worksheet* values = workbook_add_worksheet(book, "Values");
    lxw_worksheet* hidden = workbook_add_worksheet(book, "Hidden");
    lxw_worksheet* offset = workbook_add_worksheet(book, "Offset");
    lxw_worksheet* longs = workbook_add_worksheet(book, "Long");

    lxw_format* builtinDate = workbook_add_format(book);
    format_set_num_format_index(builtinDate, 14);

    worksheet_write_number(values, 0, 0, 42, NULL);
    worksheet_write_number(values, 0, 1, 3.14159, numberFormat(book, "0.00"));
    worksheet_write_number(values, 0, 2, 0.125, numberFormat(book, "0.0%"));
    worksheet_write_number(values, 0, 3, 1234567.891, numberFormat(book, "#,##0.00"));
    worksheet_write_number(values, 0, 4, 45351, numberFormat(book, "yyyy-mm-dd"));
    worksheet_write_number(values, 0, 5, 45351.75, numberFormat(book, "m/d/yyyy h:mm"));
    worksheet_write_number(values, 0, 6, 36526, builtinDate);
    worksheet_write_number(values, 0, 7, -7, numberFormat(book, "0;(0)"));
    worksheet_write_number(values, 0, 8, 123456, NULL);       /* an integer RK */
    worksheet_write_number(values, 0, 9, 0.01, NULL);         /* an RK scaled by 100 */
    worksheet_write_number(values, 0, 10, 1e-300, NULL);      /* only a NUMBER holds this */

    worksheet_write_boolean(values, 1, 0, 1, NULL);
    worksheet_write_boolean(values, 1, 1, 0, NULL);
    worksheet_write_formula(values, 1, 2, "=1/0", NULL);
    worksheet_write_formula(values, 1, 3, "=NA()", NULL);
    worksheet_write_formula(values, 1, 4, "=REPT(\"ab\",3)&\"!\"", NULL);
    worksheet_write_formula(values, 1, 5, "=A1*2", NULL);
    worksheet_write_formula(values, 1, 6, "=A1>40", NULL);
    worksheet_write_formula(values, 1, 7, "=\"\"", NULL);
    worksheet_write_string(values, 1, 8, "caf\xc3\xa9 \xe2\x82\xac 5", NULL);
    worksheet_write_string(values, 1, 9, "\xe6\x97\xa5\xe6\x9c\xac", NULL);

    worksheet_write_string(hidden, 0, 0, "secret", NULL);
    worksheet_hide(hidden);

    for (int r = 4; r < 7; ++r)
        for (int c = 2; c < 5; ++c)
            worksheet_write_number(offset, r, c, r * 10 + c, NULL);
    lxw_format* filled = workbook_add_format(book);
    format_set_bg_color(filled, LXW_COLOR_YELLOW);
    worksheet_write_blank(offset, 8, 5, filled);
    worksheet_activate(offset);

    /* 60 distinct strings of 300 characters and one of 9000 with characters past Latin-1. */
    char text[9100];
    for (int r = 0; r < 60; ++r) {
        memset(text, 'a' + r % 26, 300);
        snprintf(text, 8, "%03d:", r);
        text[4] = 'x';
        text[300] = '\0';
        worksheet_write_string(longs, r, 0, text, NULL);
    }
    size_t at = 0;
    while (at + 8 < 9000) {
        memcpy(text + at, "\xce\xb1" "bcdefg", 8); /* alpha (2 bytes) then 6 ASCII letters */
        at += 8;
    }
    text[at] = '\0';
    worksheet_write_string(longs, 60, 0, text, NULL);
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    char path[4096];
    snprintf(path, sizeof path, "%s/types.xlsx", argv[1]);
    return writeTypes(path);
}
