// An unbalanced binary search tree, in which the keys of an index are sorted and checked for
// duplicates. Keys that arrive in order make it as deep as it is large, so nothing here recurses.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

constexpr size_t BINTREE_NIL_NODE = SIZE_MAX;

template <typename Value> struct bintree_node {
    Value value;
    size_t left = BINTREE_NIL_NODE; // the children are positions among the tree's nodes
    size_t right = BINTREE_NIL_NODE;
};

template <typename Value> struct bintree_t {
    int (*cmp)(const Value &a, const Value &b); // negative, zero or positive
    size_t root = BINTREE_NIL_NODE;
    std::vector<bintree_node<Value>> nodes;
};

// 0, or -EINVAL when an equal value is there already.
template <typename Value> int bintree_insert(bintree_t<Value> &tree, Value value)
{
    size_t *link = &tree.root;
    while (*link != BINTREE_NIL_NODE) {
        bintree_node<Value> &node = tree.nodes[*link];
        const int order = tree.cmp(node.value, value);
        if (order == 0)
            return -EINVAL;
        link = order < 0 ? &node.right : &node.left;
    }
    *link = tree.nodes.size();
    tree.nodes.push_back({std::move(value)});
    return 0;
}

// Visits the values in ascending order until the visitor gives something other than 0, which
// becomes the result.
template <typename Value> int bintree_iterate(const bintree_t<Value> &tree, auto visit)
{
    std::vector<size_t> waiting; // the ancestors whose left side is being walked
    size_t next = tree.root;
    while (next != BINTREE_NIL_NODE || !waiting.empty()) {
        for (; next != BINTREE_NIL_NODE; next = tree.nodes[next].left)
            waiting.push_back(next);
        const bintree_node<Value> &node = tree.nodes[waiting.back()];
        waiting.pop_back();
        if (const int result = visit(node.value))
            return result;
        next = node.right;
    }
    return 0;
}
