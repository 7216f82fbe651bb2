// SPDX-License-Identifier: Apache-2.0
// MessageOrder: the order of the messages of a catalogue over stable message
// ids, so that a message can be inserted or removed at any position without
// renumbering the others. Internal to the catalogue.
//
// It is a treap keyed implicitly by position (each node knows the size of
// its subtree and its parent), threaded with a doubly linked list in
// catalogue order: position of an id, id at a position, insertion next to
// an id and removal cost O(log n) expected; the neighbour of an id O(1).
#pragma once

#include <QtGlobal>

#include <vector>

class MessageOrder {
public:
    // Forgets everything.
    void clear();
    // The ids 0 .. count-1 in this order, built in O(count).
    void buildSequential(int count);

    int count() const { return m_root < 0 ? 0 : m_nodes[size_t(m_root)].size; }
    // True when the id is in the order (was inserted and not removed).
    bool contains(int id) const
    {
        return id >= 0 && size_t(id) < m_nodes.size() && m_nodes[size_t(id)].size > 0;
    }
    // Puts a new id, which must equal the number of ids ever used, right
    // after previous (-1: at the front).
    void insertAfter(int previous, int id);
    void remove(int id);

    int positionOf(int id) const;
    int idAt(int position) const;
    // The id after this one in catalogue order, or -1 at the end.
    int next(int id) const { return m_links[size_t(id)].next; }
    int previous(int id) const { return m_links[size_t(id)].previous; }
    int first() const { return m_head; }
    int last() const { return m_tail; }

private:
    struct Node {
        int left = -1;
        int right = -1;
        int parent = -1;
        int size = 0; // 0 marks an id that is not in the order
        quint32 priority = 0;
    };
    // Kept apart from the tree nodes: walks along the order touch only
    // this dense array.
    struct Link {
        int next = -1;
        int previous = -1;
    };

    int sizeOf(int node) const { return node < 0 ? 0 : m_nodes[size_t(node)].size; }
    void rotateUp(int node);
    void addToSizes(int node, int amount);
    quint32 nextPriority();

    std::vector<Node> m_nodes;
    std::vector<Link> m_links;
    int m_root = -1;
    int m_head = -1;
    int m_tail = -1;
    quint32 m_random = 0x2545f491u;
};
