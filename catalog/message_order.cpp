// SPDX-License-Identifier: Apache-2.0
// MessageOrder: an implicit treap with parent links and a linked list.
#include "catalog/message_order.h"

void MessageOrder::clear()
{
    m_nodes.clear();
    m_nodes.shrink_to_fit();
    m_links.clear();
    m_links.shrink_to_fit();
    m_root = m_head = m_tail = -1;
}

void MessageOrder::buildSequential(int count)
{
    clear();
    m_nodes.resize(size_t(count));
    m_links.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        m_nodes[size_t(i)].priority = nextPriority();
        m_links[size_t(i)].next = i + 1 < count ? i + 1 : -1;
        m_links[size_t(i)].previous = i - 1;
    }
    if (count == 0)
        return;
    // Cartesian tree over the positions: a stack holds the right spine.
    std::vector<int> spine;
    for (int i = 0; i < count; ++i) {
        int last = -1;
        while (!spine.empty()
            && m_nodes[size_t(spine.back())].priority < m_nodes[size_t(i)].priority) {
            last = spine.back();
            spine.pop_back();
        }
        m_nodes[size_t(i)].left = last;
        if (last >= 0)
            m_nodes[size_t(last)].parent = i;
        if (!spine.empty()) {
            m_nodes[size_t(spine.back())].right = i;
            m_nodes[size_t(i)].parent = spine.back();
        }
        spine.push_back(i);
    }
    m_root = spine.front();
    // Sizes bottom-up: a reversed pre-order visits children before parents.
    std::vector<int> preorder;
    preorder.reserve(size_t(count));
    std::vector<int> pending { m_root };
    while (!pending.empty()) {
        const int node = pending.back();
        pending.pop_back();
        preorder.push_back(node);
        if (m_nodes[size_t(node)].left >= 0)
            pending.push_back(m_nodes[size_t(node)].left);
        if (m_nodes[size_t(node)].right >= 0)
            pending.push_back(m_nodes[size_t(node)].right);
    }
    for (auto it = preorder.rbegin(); it != preorder.rend(); ++it) {
        Node &node = m_nodes[size_t(*it)];
        node.size = 1 + sizeOf(node.left) + sizeOf(node.right);
    }
    m_head = 0;
    m_tail = count - 1;
}

// The new node becomes a leaf next to its neighbour in order and rises by
// rotations while its priority is higher than its parent's: O(1) rotations
// expected, plus the walk to the root that counts it into the sizes.
void MessageOrder::insertAfter(int previous, int id)
{
    Q_ASSERT(size_t(id) == m_nodes.size());
    const int following = previous >= 0 ? m_links[size_t(previous)].next : m_head;
    Node node;
    node.size = 1;
    node.priority = nextPriority();
    m_nodes.push_back(node);
    m_links.push_back(Link { following, previous });
    if (previous >= 0)
        m_links[size_t(previous)].next = id;
    else
        m_head = id;
    if (following >= 0)
        m_links[size_t(following)].previous = id;
    else
        m_tail = id;

    if (m_root < 0) {
        m_root = id;
        return;
    }
    // Without a right child the predecessor takes the new node there;
    // otherwise the successor is the leftmost node of that subtree and has
    // no left child.
    int parent;
    if (previous >= 0 && m_nodes[size_t(previous)].right < 0) {
        parent = previous;
        m_nodes[size_t(parent)].right = id;
    } else {
        parent = following;
        m_nodes[size_t(parent)].left = id;
    }
    m_nodes[size_t(id)].parent = parent;
    addToSizes(parent, 1);
    while (m_nodes[size_t(id)].parent >= 0
        && m_nodes[size_t(m_nodes[size_t(id)].parent)].priority < m_nodes[size_t(id)].priority)
        rotateUp(id);
}

// The node sinks by rotations until it is a leaf, then leaves the tree.
void MessageOrder::remove(int id)
{
    for (;;) {
        const Node &current = m_nodes[size_t(id)];
        if (current.left < 0 && current.right < 0)
            break;
        int child;
        if (current.left < 0)
            child = current.right;
        else if (current.right < 0)
            child = current.left;
        else
            child = m_nodes[size_t(current.left)].priority > m_nodes[size_t(current.right)].priority
                ? current.left
                : current.right;
        rotateUp(child);
    }
    Node &node = m_nodes[size_t(id)];
    if (node.parent < 0) {
        m_root = -1;
    } else {
        Node &parent = m_nodes[size_t(node.parent)];
        if (parent.left == id)
            parent.left = -1;
        else
            parent.right = -1;
        addToSizes(node.parent, -1);
    }
    node = Node();
    Link &link = m_links[size_t(id)];
    if (link.previous >= 0)
        m_links[size_t(link.previous)].next = link.next;
    else
        m_head = link.next;
    if (link.next >= 0)
        m_links[size_t(link.next)].previous = link.previous;
    else
        m_tail = link.previous;
    link = Link();
}

int MessageOrder::positionOf(int id) const
{
    int position = sizeOf(m_nodes[size_t(id)].left);
    for (int node = id; m_nodes[size_t(node)].parent >= 0; node = m_nodes[size_t(node)].parent) {
        const Node &parent = m_nodes[size_t(m_nodes[size_t(node)].parent)];
        if (parent.right == node)
            position += sizeOf(parent.left) + 1;
    }
    return position;
}

int MessageOrder::idAt(int position) const
{
    int node = m_root;
    while (node >= 0) {
        const Node &current = m_nodes[size_t(node)];
        const int leftSize = sizeOf(current.left);
        if (position < leftSize) {
            node = current.left;
        } else if (position == leftSize) {
            return node;
        } else {
            position -= leftSize + 1;
            node = current.right;
        }
    }
    return -1;
}

// Turns the node into the parent of its parent, keeping the order.
void MessageOrder::rotateUp(int node)
{
    Node &current = m_nodes[size_t(node)];
    const int parentId = current.parent;
    Node &parent = m_nodes[size_t(parentId)];
    const int grandparent = parent.parent;
    if (parent.left == node) {
        parent.left = current.right;
        if (current.right >= 0)
            m_nodes[size_t(current.right)].parent = parentId;
        current.right = parentId;
    } else {
        parent.right = current.left;
        if (current.left >= 0)
            m_nodes[size_t(current.left)].parent = parentId;
        current.left = parentId;
    }
    parent.parent = node;
    current.parent = grandparent;
    if (grandparent < 0) {
        m_root = node;
    } else {
        Node &above = m_nodes[size_t(grandparent)];
        if (above.left == parentId)
            above.left = node;
        else
            above.right = node;
    }
    parent.size = 1 + sizeOf(parent.left) + sizeOf(parent.right);
    current.size = 1 + sizeOf(current.left) + sizeOf(current.right);
}

void MessageOrder::addToSizes(int node, int amount)
{
    for (; node >= 0; node = m_nodes[size_t(node)].parent)
        m_nodes[size_t(node)].size += amount;
}

quint32 MessageOrder::nextPriority()
{
    // xorshift32: cheap, and good enough to keep the treap balanced.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    return m_random;
}
