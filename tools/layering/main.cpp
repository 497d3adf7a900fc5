// Compares the includes between the libraries of the source tree with their link
// graph; exits 1 and lists what does not agree.
#include "LayeringCheck.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: zenvar_layering_check <library graph> <source root>\n";
        return 2;
    }
    try
    {
        std::ifstream input(argv[1]);
        if (!input)
        {
            std::cerr << "cannot read " << argv[1] << "\n";
            return 2;
        }
        auto graph = Zenvar::Tools::LibraryGraph::Parse(input);
        auto violations = Zenvar::Tools::CheckLayering(graph, argv[2]);
        for (const auto& v : violations)
            std::cerr << v.File << ":" << v.Line << ": " << v.Message << "\n";
        if (!violations.empty())
        {
            std::cerr << violations.size() << " layering violation(s)\n";
            return 1;
        }
        std::cout << "layering: " << graph.Libraries().size() << " libraries agree with their includes\n";
        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 2;
    }
}
