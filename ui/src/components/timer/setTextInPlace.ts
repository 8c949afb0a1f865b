/**
 * Sets an element's text by changing its text node in place: replacing the node (`textContent`) makes the
 * engine rebuild the text's layout object each time, where a clock changes a few characters each second.
 */
export function setTextInPlace(element: Element, text: string): void {
  const node = element.firstChild;
  if (node !== null && node.nodeType === Node.TEXT_NODE && node.nextSibling === null) {
    if (node.nodeValue !== text) node.nodeValue = text;
  } else if (element.textContent !== text) {
    element.textContent = text;
  }
}
