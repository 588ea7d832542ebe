#include "convert/excel/file/FileOpener.h"

namespace sw::excel::file {

std::vector<Reader> standardReaders()
{
    return {};
}

} // namespace sw::excel::file
