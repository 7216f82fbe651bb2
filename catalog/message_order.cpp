// MessageOrder: an implicit treap with parent links and a linked list.
#include "catalog/message_order.h"

void MessageOrder::clear()
{
    m_nodes.clear();
    m_nodes.shrink_to_fit();
    m_root = m_head = m_tail = -1;
}

void MessageOrder::buildSequential(int count)
{
    clear();
    m_nodes.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        Node &node = m_nodes[size_t(i)];
        node.priority = nextPriority();
        node.next = i + 1 < count ? i + 1 : -1;
        node.previous = i - 1;
    }
    if (count == 0)
        return;
    // Cartesian tree over the positions: a stack holds the right spine.
    std::vector<int> spine;
    for (int i = 0; i < count; ++i) {
        int last = -1;
        while (!spine.empty() && m_nodes[size_t(spine.back())].priority < m_nodes[size_t(i)].priority) {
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
    std::vector<int> pending{m_root};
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

void MessageOrder::insertAt(int position, int id)
{
    Q_ASSERT(size_t(id) == m_nodes.size());
    const int previous = position > 0 ? idAt(position - 1) : -1;
    const int following = previous >= 0 ? m_nodes[size_t(previous)].next : m_head;
    Node node;
    node.size = 1;
    node.priority = nextPriority();
    node.previous = previous;
    node.next = following;
    m_nodes.push_back(node);
    if (previous >= 0)
        m_nodes[size_t(previous)].next = id;
    else
        m_head = id;
    if (following >= 0)
        m_nodes[size_t(following)].previous = id;
    else
        m_tail = id;

    int left, right;
    split(m_root, position, left, right);
    m_root = merge(merge(left, id), right);
    m_nodes[size_t(m_root)].parent = -1;
}

void MessageOrder::remove(int id)
{
    const int position = positionOf(id);
    int left, rest, middle, right;
    split(m_root, position, left, rest);
    split(rest, 1, middle, right);
    m_root = merge(left, right);
    if (m_root >= 0)
        m_nodes[size_t(m_root)].parent = -1;

    Node &node = m_nodes[size_t(id)];
    if (node.previous >= 0)
        m_nodes[size_t(node.previous)].next = node.next;
    else
        m_head = node.next;
    if (node.next >= 0)
        m_nodes[size_t(node.next)].previous = node.previous;
    else
        m_tail = node.previous;
    node = Node();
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

void MessageOrder::update(int node)
{
    Node &current = m_nodes[size_t(node)];
    current.size = 1 + sizeOf(current.left) + sizeOf(current.right);
    if (current.left >= 0)
        m_nodes[size_t(current.left)].parent = node;
    if (current.right >= 0)
        m_nodes[size_t(current.right)].parent = node;
}

// Splits off the first count positions into left; the rest goes to right.
void MessageOrder::split(int node, int count, int &left, int &right)
{
    if (node < 0) {
        left = right = -1;
        return;
    }
    Node &current = m_nodes[size_t(node)];
    const int leftSize = sizeOf(current.left);
    if (count <= leftSize) {
        int lower;
        split(current.left, count, left, lower);
        current.left = lower;
        right = node;
    } else {
        int upper;
        split(current.right, count - leftSize - 1, upper, right);
        current.right = upper;
        left = node;
    }
    update(node);
}

int MessageOrder::merge(int left, int right)
{
    if (left < 0)
        return right;
    if (right < 0)
        return left;
    if (m_nodes[size_t(left)].priority > m_nodes[size_t(right)].priority) {
        const int merged = merge(m_nodes[size_t(left)].right, right);
        m_nodes[size_t(left)].right = merged;
        update(left);
        return left;
    }
    const int merged = merge(left, m_nodes[size_t(right)].left);
    m_nodes[size_t(right)].left = merged;
    update(right);
    return right;
}

quint32 MessageOrder::nextPriority()
{
    // xorshift32: cheap, and good enough to keep the treap balanced.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    return m_random;
}
