// Writes the C++ source of the solar-term cache's starting content: every term of every supported
// year, found by the same search SolarTerm runs, so a process starts with them instead of
// searching. Run by the build:  SolarTermTableGenerator <output.cpp>
#include <cstdio>
#include <optional>

#include "KelvoCore/Dates/SolarTermSearch.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Generated while building by SolarTermTableGenerator; do not edit.\n"
                 "#include \"KelvoCore/Dates/SolarTermTable.hpp\"\n\n"
                 "namespace kelvo {\n\n"
                 "const std::array<std::array<double, 24>, 201> solarTermTable{{\n");
    for (int year = 1900; year <= 2100; ++year) {
        std::fprintf(out, "    {{");
        for (int index = 0; index < 24; ++index) {
            const std::optional<double> ut = kelvo::solarTermSearch::instantUt(index, year);
            if (!ut) {
                std::fprintf(stderr, "no instant for term %d of %d\n", index, year);
                std::fclose(out);
                std::remove(argv[1]);
                return 1;
            }
            std::fprintf(out, "%s%.17g", index == 0 ? "" : ", ", *ut);
        }
        std::fprintf(out, "}},  // %d\n", year);
    }
    std::fprintf(out, "}};\n\n}  // namespace kelvo\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
