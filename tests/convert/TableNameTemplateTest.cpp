#include "convert/TableNameTemplate.h"

#include <gtest/gtest.h>

namespace sw::convert {
namespace {

TEST(TableNameTemplateTest, PlaceholdersAreFilledIn)
{
    const TableNameFields fields{"Table1", "Sales 2020", "orders", 3};
    EXPECT_EQ(expandTableName("{table}_{sheet}", fields), "Table1_Sales 2020");
    EXPECT_EQ(expandTableName("{file}_{n}_{sheet}", fields), "orders_3_Sales 2020");
    EXPECT_EQ(expandTableName("plain } text", fields), "plain } text");
    EXPECT_EQ(expandTableName("", fields), "");
    // What a placeholder stands for is not read as a template again.
    EXPECT_EQ(expandTableName("{sheet}", {"T", "{file}", "f", 1}), "{file}");
}

TEST(TableNameTemplateTest, UnknownPlaceholdersAndOpenBracesAreNamed)
{
    EXPECT_EQ(templateProblem("{table}_{sheet}"), std::nullopt);
    EXPECT_EQ(templateProblem("{tab}"), "unknown placeholder {tab}; use {table}, {sheet}, {file} or {n}");
    EXPECT_EQ(templateProblem("{table"),
              "a \"{\" is not closed; placeholders are {table}, {sheet}, {file} and {n}");
    EXPECT_THROW((void)expandTableName("{N}", {}), std::invalid_argument);
}

TEST(TableNameTemplateTest, FileStems)
{
    EXPECT_EQ(fileStem("orders.xlsx"), "orders");
    EXPECT_EQ(fileStem("archive.2020.xls"), "archive.2020");
    EXPECT_EQ(fileStem("README"), "README");
    EXPECT_EQ(fileStem(".hidden"), ".hidden");
}

} // namespace
} // namespace sw::convert
